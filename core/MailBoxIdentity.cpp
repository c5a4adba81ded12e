/*
 * Converts an identity to and from its stored text. FormatIdentHex passes the UTF-8 bytes of
 * IdentString through ScrambleString and writes them as hexadecimal. ParseIdentHex reads the
 * hexadecimal pairs back, passes them through ScrambleString with false and splits the text into
 * fields.
 */
#include "core/MailBoxIdentity.h"

#include "core/Util.h"

namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString TMailBoxIdentity::IdentString() const
{
    return QStringLiteral("User:%1,Name:%2,Email:%3,Pass:%4").arg(User, FullName, Email, Password);
}

TMailBoxIdentity TMailBoxIdentity::FromIdentString(const QString& text)
{
    const QString comma = QStringLiteral(",");
    TMailBoxIdentity identity;
    identity.User = FieldValue(QStringLiteral("User:"), comma, text);
    identity.FullName = FieldValue(QStringLiteral("Name:"), comma, text);
    identity.Email = FieldValue(QStringLiteral("Email:"), comma, text);
    identity.Password = FieldValue(QStringLiteral("Pass:"), comma, text);
    return identity;
}

QString FormatIdentHex(const TMailBoxIdentity& identity)
{
    return QString::fromLatin1(ScrambleString(identity.IdentString().toUtf8(), true).toHex().toUpper());
}

TMailBoxIdentity ParseIdentHex(const QString& stored)
{
    QByteArray bytes;
    bytes.reserve(stored.size() / 2);
    // Stepping by two while i + 1 is below the size stops before an odd last character.
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2) {
        const int high = hexDigit(stored[i]);
        const int low = hexDigit(stored[i + 1]);
        // A pair such as "4G" yields one "?" byte, so the rest of the text still decodes.
        bytes.append(high < 0 || low < 0 ? '?' : static_cast<char>(high * 16 + low));
    }
    return TMailBoxIdentity::FromIdentString(QString::fromUtf8(ScrambleString(bytes, false)));
}
