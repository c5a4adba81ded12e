/*
 * Checks how a TMailBoxIdentity turns into stored text and back. FormatIdentHex writes the bytes
 * of IdentString as upper-case hex pairs that no longer contain the plain user name, and
 * ParseIdentHex reads the pairs back into an identity. FromIdentString finds each field by its key
 * and ends it at the next comma.
 */
#include "core/MailBoxIdentity.h"

#include <gtest/gtest.h>

namespace {

const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@x.org"),
                          QString::fromUtf8("s\xC3\xA9same")};

TEST(MailBoxIdentity, StoredFormIsTheScrambledIdentityStringInUpperCaseHexPairs)
{
    const QString stored = FormatIdentHex(Jo);
    EXPECT_EQ(stored, stored.toUpper());
    // Two hex digits for each UTF-8 byte, so the non-ASCII password counts by its encoded bytes,
    // not by QChars.
    EXPECT_EQ(stored.size(), Jo.IdentString().toUtf8().size() * 2);
    EXPECT_FALSE(stored.contains(QStringLiteral("jo")));
    EXPECT_EQ(Jo.IdentString(),
              QString::fromUtf8("User:jo,Name:Jo Bloggs,Email:jo@x.org,Pass:s\xC3\xA9same"));

    // The empty identity is stored as the scrambled empty identity string.
    const QString empty = FormatIdentHex(TMailBoxIdentity{});
    // "User:,Name:,Email:,Pass:" is 24 characters, so 48 digits: the keys are stored even when
    // every field is empty.
    EXPECT_EQ(empty.size(), QStringLiteral("User:,Name:,Email:,Pass:").size() * 2);
    EXPECT_FALSE(ParseIdentHex(empty).HasIdent());
}

TEST(MailBoxIdentity, ReadingBackTakesPairsAndReadsDamagedPairsAsQuestionMarks)
{
    const QString stored = FormatIdentHex(Jo);
    struct Case {
        const char* what;
        QString text;
        bool same;
    };
    // Only whole pairs are read, so a seventh odd digit is dropped; "ZZ" and "+F" each turn the
    // first byte into something other than 'U', so the identity no longer matches.
    const Case cases[] = {
        {"as written", stored, true},
        {"lower-case digits", stored.toLower(), true},
        {"an odd last character is ignored", stored + u'7', true},
        {"a damaged pair", QStringLiteral("ZZ") + stored.mid(2), false},
        {"a signed pair is no number", QStringLiteral("+F") + stored.mid(2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIdentHex(c.text) == Jo, c.same) << c.what;

    // A pair that is no hexadecimal number is the byte "?" (3F).
    EXPECT_EQ(ParseIdentHex(QStringLiteral("ZZ") + stored.mid(2)),
              ParseIdentHex(QStringLiteral("3F") + stored.mid(2)));
    // No text at all gives the default identity, which HasIdent reports as holding no identity.
    EXPECT_EQ(ParseIdentHex(QString()), TMailBoxIdentity{});
    EXPECT_FALSE(ParseIdentHex(QString()).HasIdent());
}

TEST(MailBoxIdentity, FieldsEndAtTheNextComma)
{
    const TMailBoxIdentity comma{QStringLiteral("jo"), QStringLiteral("Bloggs, Jo"), QStringLiteral("e"),
                                 QStringLiteral("p")};
    // "Bloggs, Jo" is cut at its comma; the leftover " Jo" has no key, and Email and Password are
    // still found after it.
    const TMailBoxIdentity back = ParseIdentHex(FormatIdentHex(comma));
    EXPECT_EQ(back.FullName, u"Bloggs");
    EXPECT_EQ(back.Email, u"e");
    EXPECT_EQ(back.Password, u"p");
    // Fields are found by key, not by position, so User is read even when it comes after Name.
    EXPECT_EQ(TMailBoxIdentity::FromIdentString(QStringLiteral("Name:x,User:u")).User, u"u");
}

} // namespace
