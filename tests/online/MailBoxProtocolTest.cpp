/*
 * Pins the mailbox protocol's helpers with no server involved: percent encoding, the form body and
 * endpoint of each request, reply parsing, list splitting, the waiting-count hint, and the
 * multipart upload body byte for byte. Each helper is a plain function or value, so every case
 * compares exact output.
 */
#include "online/MailBoxProtocol.h"

#include <gtest/gtest.h>

TEST(MailBoxProtocol, PercentEncodingKeepsOnlyLettersDigitsAndSafeMarks)
{
    QByteArray kept;
    QByteArray encodedBytes;
    // Each ASCII byte from 1 to 127 is encoded alone, and those returned unchanged go into kept.
    // kept must be exactly the letters, digits and !$'()*,-. marks, so _ and ~ are encoded too.
    for (int b = 1; b < 128; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        (PercentEncode(QString::fromLatin1(one)) == one ? kept : encodedBytes).append(one);
    }
    EXPECT_EQ(kept, "!$'()*,-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

    struct Case {
        QString value;
        QByteArray encoded;
    };
    // Non-ASCII text is encoded as its UTF-8 bytes in upper-case hex, so é becomes %C3%A9. An
    // empty string gives an empty result.
    const Case cases[] = {
        {QStringLiteral(" "), "%20"},
        {QStringLiteral("a&b=c+d"), "a%26b%3Dc%2Bd"},
        {QStringLiteral("me@home.org"), "me%40home.org"},
        {QStringLiteral("_~/:;"), "%5F%7E%2F%3A%3B"},
        {QString::fromUtf8("\xC3\xA9"), "%C3%A9"}, // UTF-8, upper-case digits
        {QString(QChar(0x7F)), "%7F"},
        {QString(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentEncode(c.value), c.encoded) << c.value.toStdString();
}

TEST(MailBoxProtocol, RequestBodiesAndEndpoints)
{
    const TMailBoxIdentity me{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@x.org"),
                              QStringLiteral("p w&d")};
    struct Case {
        TMailRequest request;
        const char* path;
        QByteArray body;
    };
    // Fields are joined with & in a fixed order for each task, with every value percent-encoded;
    // the password "p w&d" becomes p%20w%26d. Account tasks go to AccountPath and jigsaw tasks to
    // JigsawsPath.
    const Case cases[] = {
        {MailRequest::Login(me.Email, me.Password), AccountPath,
         "JBTask=Login&JBEmail=jo%40x.org&JBPassword=p%20w%26d"},
        {MailRequest::Forgot(me.Email), AccountPath, "JBTask=Forgot&JBEmail=jo%40x.org"},
        {MailRequest::Register(me.User, me.FullName, me.Email, me.Password), AccountPath,
         "JBTask=Register&JBUser=jo&JBName=Jo%20Bloggs&JBEmail=jo%40x.org&JBPassword=p%20w%26d"},
        {MailRequest::GetStatus(me), AccountPath, "JBTask=GetStatus&JBUser=jo&JBPassword=p%20w%26d"},
        {MailRequest::Update(me, QStringLiteral("jo2"), QString(), QStringLiteral("a@b"),
                             QStringLiteral("J B"), false),
         AccountPath,
         "JBTask=Update&JBUser=jo&JBPassword=p%20w%26d&JBNewUser=jo2&JBNewPass=&JBNewEmail=a%40b&JBNewName=J%"
         "20B&"
         "JBNewContact=0"},
        {MailRequest::DeleteBox(me), AccountPath, "JBTask=DeleteBox&JBUser=jo&JBPassword=p%20w%26d"},
        {MailRequest::GetJigsawList(me), JigsawsPath, "JBTask=GetJigsawList&JBUser=jo&JBPassword=p%20w%26d"},
        {MailRequest::GetJigsaw(me, QStringLiteral("17")), JigsawsPath,
         "JBTask=GetJigsaw&JBUser=jo&JBPassword=p%20w%26d&JBEmailID=17"},
        {MailRequest::DelOrAck(me, QStringLiteral("17"), true), JigsawsPath,
         "JBTask=DelJigsaw&JBUser=jo&JBPassword=p%20w%26d&JBEmailID=17"},
        {MailRequest::DelOrAck(me, QStringLiteral("17"), false), JigsawsPath,
         "JBTask=AckJigsaw&JBUser=jo&JBPassword=p%20w%26d&JBEmailID=17"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.request.Path, c.path);
        EXPECT_EQ(c.request.Body, c.body);
    }
}

TEST(MailBoxProtocol, ReplyGrammar)
{
    // A reply is a code, optionally followed by a comma and a reason. With no comma the reason is
    // the whole reply, so "0" gives reason "0". Text that is not a code is not a success.
    EXPECT_EQ(ReplyCode(QStringLiteral("0")), u"0");
    EXPECT_TRUE(IsSuccessReply(QStringLiteral("0")));
    EXPECT_EQ(ReplyReason(QStringLiteral("0")), u"0");
    EXPECT_FALSE(IsSuccessReply(QStringLiteral("8,Wrong password, try again")));
    EXPECT_EQ(ReplyReason(QStringLiteral("8,Wrong password, try again")), u"Wrong password, try again");
    EXPECT_FALSE(IsSuccessReply(QStringLiteral("<html>500</html>")));

    // Values sit between && marks and are found by their key, colon included.
    const QString login = QStringLiteral("0,Hello&&username:jo&&fullname:Jo Bloggs&&");
    EXPECT_EQ(ReplyValue(login, QStringLiteral("username:")), u"jo");
    EXPECT_EQ(ReplyValue(login, QStringLiteral("fullname:")), u"Jo Bloggs");

    struct Status {
        const char* code;
        uint8_t status;
    };
    // Known codes map to their status. An unknown number, non-numeric text or an empty code all
    // map to msTechnicalError.
    for (const Status& s : {Status{"0", msNormal}, Status{"8", msNoMatch}, Status{"12", msDisabled},
                            Status{"13", msNotActivated}, Status{"99", msTechnicalError},
                            Status{"x", msTechnicalError}, Status{"", msTechnicalError}})
        EXPECT_EQ(StatusFromReplyCode(QString::fromLatin1(s.code)), s.status) << s.code;
    EXPECT_EQ(MailBoxStatusText(msNormal), u"Normal");
}

TEST(MailBoxProtocol, ListRepliesSplitAtEveryKindOfLineBreak)
{
    EXPECT_TRUE(ParseJigsawList(QStringLiteral("0,OK")).isEmpty());
    EXPECT_TRUE(ParseJigsawList(QStringLiteral("0\r\n")).isEmpty());
    // The first line is the reply's code and is dropped. CRLF, LF and a lone CR all end a line,
    // and a trailing break adds no empty entry.
    const QStringList lines = ParseJigsawList(QStringLiteral("0,OK\r\na&&\nb&&\rc&&\r\n"));
    EXPECT_EQ(lines, QStringList({"a&&", "b&&", "c&&"}));
    const QString line = QStringLiteral("title:Cat&&filename:cat.jsm&&emailid:42&&flags:1&&");
    EXPECT_EQ(ListValue(line, QStringLiteral("emailid:")), u"42");
    EXPECT_EQ(ListValue(line, QStringLiteral("filename:")), u"cat.jsm");
}

TEST(MailBoxProtocol, WaitingCountHint)
{
    // One jigsaw takes the singular and three take the plural.
    EXPECT_EQ(WaitingCountHint(1), u"You have 1 jigsaw in your jigsaw mailbox");
    EXPECT_EQ(WaitingCountHint(3), u"You have 3 jigsaws in your jigsaw mailbox");
}

TEST(MailBoxProtocol, UploadBodyOfTheProbe)
{
    const TMailBoxIdentity me{QStringLiteral("jo"), QString(), QString(), QStringLiteral("pw")};
    // The seed is written as eight upper-case hex digits, zero-padded, so 0x00ABCDEF gives
    // 00ABCDEF.
    const QByteArray boundary = UploadBoundary(0x00ABCDEF);
    EXPECT_EQ(boundary, "00ABCDEF_Synapse_boundary");
    EXPECT_EQ(UploadContentType(boundary), "multipart/form-data, boundary=00ABCDEF_Synapse_boundary");
    const QByteArray body =
        BuildUploadBody(boundary, QStringLiteral("nul"), QByteArray(),
                        UploadFields(me, QStringLiteral("ann"), QStringLiteral("Hi & bye"), QString(), true));
    // The file part's header uses lower-case content-disposition and an Application/octet-string
    // type, while the other parts use Content-Disposition. Field values go in raw rather than
    // percent-encoded, so "Hi & bye" stays as it is. The body ends with the closing boundary and
    // CRLF.
    const QByteArray expected =
        "--00ABCDEF_Synapse_boundary\r\n"
        "content-disposition: form-data; name=\"JBUserFile\"; filename=\"nul\"\r\n"
        "Content-Type: Application/octet-string\r\n\r\n"
        "\r\n--00ABCDEF_Synapse_boundary\r\nContent-Disposition: form-data; name=\"JBUser\"\r\n\r\njo"
        "\r\n--00ABCDEF_Synapse_boundary\r\nContent-Disposition: form-data; name=\"JBPassword\"\r\n\r\npw"
        "\r\n--00ABCDEF_Synapse_boundary\r\nContent-Disposition: form-data; name=\"JBSendTo\"\r\n\r\nann"
        "\r\n--00ABCDEF_Synapse_boundary\r\nContent-Disposition: form-data; name=\"JBSubject\"\r\n\r\nHi & "
        "bye"
        "\r\n--00ABCDEF_Synapse_boundary\r\nContent-Disposition: form-data; name=\"JBTitle\"\r\n\r\n"
        "\r\n--00ABCDEF_Synapse_boundary\r\nContent-Disposition: form-data; name=\"JBFlags\"\r\n\r\n1"
        "\r\n--00ABCDEF_Synapse_boundary--\r\n";
    EXPECT_EQ(body, expected);
}
