/*
 * Builds the request bodies of the mailbox protocol and reads its replies. Form values are
 * percent-encoded as UTF-8, and account tasks go to AccountPath while jigsaw tasks go to
 * JigsawsPath. Each task that needs an identity adds JBUser and JBPassword right after JBTask. The
 * upload is a multipart body that holds the file part first and then the identity and message
 * fields. A reply begins with a code, where "0" means success; its fields are separated by "&&",
 * and a list reply holds one jigsaw per line after its first line.
 */
#include "online/MailBoxProtocol.h"

#include "core/Util.h"

namespace {

// Separator between key/value fields in replies and list lines.
const QString AmpAmp = QStringLiteral("&&");

// Only letters, digits and !$'()*,-. pass through. Every other byte is encoded, including space,
// "_", "~", "&", "=" and "%", so a value cannot break up the form's fields.
bool isUnreserved(uint8_t byte)
{
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
        return true;
    switch (byte) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ',':
    case '-':
    case '.':
        return true;
    default:
        return false;
    }
}

TMailRequest accountRequest(QByteArray body)
{
    return TMailRequest{AccountPath, std::move(body)};
}

TMailRequest jigsawRequest(QByteArray body)
{
    return TMailRequest{JigsawsPath, std::move(body)};
}

QByteArray userAndPassword(const TMailBoxIdentity& identity)
{
    // Starts with "&", so it follows the JBTask field directly.
    return "&JBUser=" + PercentEncode(identity.User) + "&JBPassword=" + PercentEncode(identity.Password);
}

} // namespace

// ---------------------------------------------------------------------------
// Requests

QByteArray PercentEncode(const QString& value)
{
    // Each encoded byte becomes "%" and two uppercase hex digits, for example "é" (UTF-8 C3 A9)
    // gives "%C3%A9" and a space gives "%20"; reserving three times the size covers a value that
    // is encoded in full.
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<uint8_t>(c);
        if (isUnreserved(byte)) {
            encoded.append(c);
        } else {
            encoded.append('%');
            encoded.append(Hex[byte >> 4]);
            encoded.append(Hex[byte & 15]);
        }
    }
    return encoded;
}

namespace MailRequest {

TMailRequest Login(const QString& email, const QString& password)
{
    return accountRequest("JBTask=Login&JBEmail=" + PercentEncode(email) +
                          "&JBPassword=" + PercentEncode(password));
}

TMailRequest Forgot(const QString& email)
{
    return accountRequest("JBTask=Forgot&JBEmail=" + PercentEncode(email));
}

TMailRequest Register(const QString& user, const QString& fullName, const QString& email,
                      const QString& password)
{
    return accountRequest("JBTask=Register&JBUser=" + PercentEncode(user) +
                          "&JBName=" + PercentEncode(fullName) + "&JBEmail=" + PercentEncode(email) +
                          "&JBPassword=" + PercentEncode(password));
}

TMailRequest GetStatus(const TMailBoxIdentity& identity)
{
    return accountRequest("JBTask=GetStatus" + userAndPassword(identity));
}

TMailRequest Update(const TMailBoxIdentity& identity, const QString& newUser, const QString& newPassword,
                    const QString& newEmail, const QString& newFullName, bool contact)
{
    return accountRequest(
        "JBTask=Update" + userAndPassword(identity) + "&JBNewUser=" + PercentEncode(newUser) +
        "&JBNewPass=" + PercentEncode(newPassword) + "&JBNewEmail=" + PercentEncode(newEmail) +
        "&JBNewName=" + PercentEncode(newFullName) + "&JBNewContact=" + (contact ? "1" : "0"));
}

TMailRequest DeleteBox(const TMailBoxIdentity& identity)
{
    return accountRequest("JBTask=DeleteBox" + userAndPassword(identity));
}

TMailRequest GetJigsawList(const TMailBoxIdentity& identity)
{
    return jigsawRequest("JBTask=GetJigsawList" + userAndPassword(identity));
}

TMailRequest GetJigsaw(const TMailBoxIdentity& identity, const QString& messageId)
{
    return jigsawRequest("JBTask=GetJigsaw" + userAndPassword(identity) +
                         "&JBEmailID=" + PercentEncode(messageId));
}

TMailRequest DelOrAck(const TMailBoxIdentity& identity, const QString& messageId, bool del)
{
    // One request shape serves both tasks; only the task name differs.
    const QByteArray task = del ? "DelJigsaw" : "AckJigsaw";
    return jigsawRequest("JBTask=" + task + userAndPassword(identity) +
                         "&JBEmailID=" + PercentEncode(messageId));
}

} // namespace MailRequest

// ---------------------------------------------------------------------------
// Upload

QByteArray UploadBoundary(uint32_t randomDraw)
{
    // The draw is written as uppercase hex padded to eight digits: 0x1a2b gives
    // "00001A2B_Synapse_boundary". A 32-bit value never needs more than eight digits, so nothing
    // is cut.
    return QByteArray::number(randomDraw, 16).toUpper().rightJustified(8, '0') + "_Synapse_boundary";
}

QByteArray UploadContentType(const QByteArray& boundary)
{
    return "multipart/form-data, boundary=" + boundary;
}

QList<TUploadField> UploadFields(const TMailBoxIdentity& identity, const QString& sendTo,
                                 const QString& subject, const QString& title, bool mystery)
{
    return {
        {QStringLiteral("JBUser"), identity.User},
        {QStringLiteral("JBPassword"), identity.Password},
        {QStringLiteral("JBSendTo"), sendTo},
        {QStringLiteral("JBSubject"), subject},
        {QStringLiteral("JBTitle"), title},
        {QStringLiteral("JBFlags"), mystery ? QStringLiteral("1") : QStringLiteral("0")},
    };
}

QByteArray BuildUploadBody(const QByteArray& boundary, const QString& fileName, const QByteArray& fileBytes,
                           const QList<TUploadField>& fields)
{
    const QByteArray crlf = "\r\n";
    QByteArray body;
    // The extra 1024 bytes leave room for the part headers and the fields.
    body.reserve(fileBytes.size() + 1024);
    body += "--" + boundary + crlf;
    body +=
        "content-disposition: form-data; name=\"JBUserFile\"; filename=\"" + fileName.toUtf8() + "\"" + crlf;
    body += "Content-Type: Application/octet-string" + crlf + crlf;
    body += fileBytes;
    for (const TUploadField& field : fields) {
        // Each later part starts with CRLF before its delimiter, so the line break after the file
        // bytes belongs to the delimiter and not to the file.
        body += crlf + "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + field.Name.toUtf8() + "\"" + crlf + crlf;
        body += field.Value.toUtf8();
    }
    // The closing delimiter ends with "--" after the boundary.
    body += crlf + "--" + boundary + "--" + crlf;
    return body;
}

// ---------------------------------------------------------------------------
// Replies

QString ReplyCode(const QString& reply)
{
    return BeforeDelim(QStringLiteral(","), reply);
}

QString ReplyReason(const QString& reply)
{
    return AfterDelim(QStringLiteral(","), reply);
}

bool IsSuccessReply(const QString& reply)
{
    // The code must equal "0" exactly, so a code such as "00" is not a success.
    return ReplyCode(reply) == u"0";
}

QString ReplyValue(const QString& reply, const QString& key)
{
    return FieldValue(key, AmpAmp, reply);
}

QString ListValue(const QString& line, const QString& key)
{
    return FieldValue(key, AmpAmp, line);
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // CR, LF and CRLF each end a line, and CRLF counts once. Empty lines between breaks are kept,
    // and a final break adds no empty line: "a\r\n\nb\n" gives "a", "", "b".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes the last line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList ParseJigsawList(const QString& reply)
{
    QStringList lines = SplitLines(reply);
    // The first line is the reply's code line; an empty reply gives an empty list.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

uint8_t StatusFromReplyCode(const QString& code)
{
    bool ok = false;
    // A code that is not a decimal number becomes -1 and so counts as a technical error, as does
    // any other unlisted number such as "5".
    int value = code.toInt(&ok, 10);
    if (!ok)
        value = -1;
    switch (value) {
    case 0:
        return msNormal;
    case 8:
        return msNoMatch;
    case 12:
        return msDisabled;
    case 13:
        return msNotActivated;
    default:
        return msTechnicalError;
    }
}

QString MailBoxStatusText(uint8_t status)
{
    switch (status) {
    case msNoIdentity:
        return QStringLiteral("You have not created a jigsaw mailbox yet.");
    case msQuerying:
        return QStringLiteral("Server not responding, please try later...");
    case msNoMatch:
        return QStringLiteral("Your UserName/Password does not match any known mailbox.");
    case msTechnicalError:
        return QStringLiteral("A technical error occurred trying to query the mailbox.");
    case msDisabled:
        return QStringLiteral("Mailbox has been disabled by the WebMaster.");
    case msNotActivated:
        return QStringLiteral(
            "Please activate it using the e-mail sent to you. Click Update if you need to send it again.");
    case msNormal:
        return QStringLiteral("Normal");
    // An unknown status has no text.
    default:
        return QString();
    }
}

QString WaitingCountHint(int32_t count)
{
    // Only a count of exactly 1 takes the singular, so 0 reads "0 jigsaws".
    return QStringLiteral("You have %1 %2 in your jigsaw mailbox")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("jigsaw") : QStringLiteral("jigsaws"));
}
