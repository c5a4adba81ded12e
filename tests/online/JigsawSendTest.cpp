/*
 * Tests sending a jigsaw through the mailbox to a local test server, both the empty probe and a
 * real upload, and how refusals come back. The fixture registers Jo and a second account, ann, and
 * signs the mailbox in as Jo. send() fixes the subject and the boundary seed, and gives a title
 * only when there is a file. Results are checked through the server's parsed upload parts and by
 * reading the recipient's waiting list.
 */
#include "OnlineTestSupport.h"
#include "TestMailServer.h"

#include "engine/JigFileSample.h"
#include "online/MailBox.h"

#include <gtest/gtest.h>

namespace {

const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

class JigsawSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, 0, true});
        server.addAccount({QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("ann@example.org"),
                           QStringLiteral("pw"), 13, true});
        mailBox = std::make_unique<TMailBox>(server.baseUrl());
        mailBox->SetIdentity(Jo);
    }
    TMailResult send(const QString& to, const QString& fileName, const QByteArray& file)
    {
        // 0x1234ABCD seeds the multipart boundary, whose eight hex digits show up in the content
        // type checked below.
        return mailBox->SendJigsaw(to, QStringLiteral("For you"),
                                   file.isEmpty() ? QString() : QStringLiteral("Beach"), true, fileName, file,
                                   0x1234ABCD);
    }

    TTestMailServer server;
    std::unique_ptr<TMailBox> mailBox;
};

} // namespace

TEST_F(JigsawSend, TheProbeSendsAnEmptyFileNamedNulAndStoresNothing)
{
    // The probe uploads an empty file named "nul" with no title. The server records the request,
    // but nothing is left waiting for ann.
    const TMailResult probe = send(QStringLiteral("ann"), QStringLiteral("nul"), {});
    EXPECT_TRUE(probe.Success) << probe.Reply.toStdString();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Path, QStringLiteral("/jigmail/sendjigsaw.php"));
    EXPECT_EQ(requests[0].ContentType, QByteArray("multipart/form-data, boundary=1234ABCD_Synapse_boundary"));
    // The server reads the parts the client wrote (their bytes are pinned by the protocol test).
    const auto& parts = requests[0].Parts;
    // Seven parts: the file first, then six fields in a fixed order. The title is empty because
    // the file is, and the flags read "1" because send passes true.
    ASSERT_EQ(parts.size(), 7);
    EXPECT_EQ(parts[0].Name, QStringLiteral("JBUserFile"));
    EXPECT_EQ(parts[0].FileName, QStringLiteral("nul"));
    EXPECT_TRUE(parts[0].Content.isEmpty());
    const QStringList names = {"JBUser", "JBPassword", "JBSendTo", "JBSubject", "JBTitle", "JBFlags"};
    const QList<QByteArray> values = {"jo", "s3cret pw", "ann", "For you", "", "1"};
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(parts[i + 1].Name, names[i]);
        EXPECT_EQ(parts[i + 1].Content, values[i]) << names[i].toStdString();
    }
    // Signing in as ann shows the probe stored nothing to collect.
    mailBox->SetIdentity({QStringLiteral("ann"), {}, {}, QStringLiteral("pw")});
    EXPECT_TRUE(mailBox->GetJigsawList(true).Success);
    EXPECT_TRUE(mailBox->List().isEmpty());
}

TEST_F(JigsawSend, TheRealUploadWaitsForTheRecipientUnderItsFileName)
{
    const QByteArray file = JigFileSample::writeSample(JigFileSample::makeSample(false));
    const TMailResult sent = send(Jo.User, QStringLiteral("beach.jsm"), file);
    EXPECT_TRUE(sent.Success) << sent.Reply.toStdString();
    EXPECT_TRUE(sent.Messages.isEmpty());
    ASSERT_TRUE(mailBox->GetJigsawList(true).Success);
    ASSERT_EQ(mailBox->List().size(), 1);
    const QString line = mailBox->List().front();
    EXPECT_EQ(ListValue(line, QStringLiteral("filename:")), QStringLiteral("beach.jsm"));
    // Reading the list back as Jo gives the flags as "1" and the file size as the uploaded byte
    // count.
    EXPECT_EQ(ListValue(line, QStringLiteral("flags:")), QStringLiteral("1"));
    EXPECT_EQ(ListValue(line, QStringLiteral("filesize:")).toLongLong(), file.size());
}

TEST_F(JigsawSend, RefusalsAndABareZeroAreFailures)
{
    struct Case {
        const char* name;
        QString to;
        QByteArray uploadReply;
        QString message;
    } cases[] = {
        {"unknown recipient",
         QStringLiteral("nobody"),
         {},
         QStringLiteral("I'm sorry, the send failed. Reason: No such user\n")},
        {"bare zero", Jo.User, "0", QStringLiteral("I'm sorry, the send failed. Reason: 0\n")},
    };
    // An empty uploadReply leaves the server's own refusal of an unknown recipient. A bare "0"
    // reply must still fail a send, with "0" shown as the reason.
    for (const Case& c : cases) {
        server.setUploadReply(c.uploadReply);
        const TMailResult r = send(c.to, QStringLiteral("beach.jsm"), QByteArray(5000, 'j'));
        EXPECT_FALSE(r.Success) << c.name;
        EXPECT_EQ(r.Messages, QStringList({c.message})) << c.name;
    }
    mailBox->SetIdentity({QStringLiteral("ann"), {}, {}, QStringLiteral("pw")});
    // ann's account was registered with 13 in its status field, and the reply code must be 13.
    const TMailResult notActivated = send(Jo.User, QStringLiteral("nul"), {});
    EXPECT_EQ(ReplyCode(notActivated.Reply), QStringLiteral("13"));
    mailBox->SetIdentity({Jo.User, {}, {}, QStringLiteral("wrong")});
    // A wrong password gives reply code 8.
    EXPECT_EQ(ReplyCode(send(Jo.User, QStringLiteral("nul"), {}).Reply), QStringLiteral("8"));
}
