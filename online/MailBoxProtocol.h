#pragma once

#include "core/MailBoxIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The jigsaw mailbox protocol as the client speaks it: the stored identity,
// the form bodies of every request, the upload body, and the grammar of the
// server's replies. Pure functions, shared by the mailbox thread and the
// mailbox dialogs.

// ---------------------------------------------------------------------------
// Requests

// The server's endpoints, appended to the mailbox base address.
inline constexpr const char* AccountPath = "/jigmail/mailbox.php";
inline constexpr const char* JigsawsPath = "/jigmail/getjigsaw.php";
inline constexpr const char* UploadPath = "/jigmail/sendjigsaw.php";

// The value's UTF-8 bytes with every control byte, blank, " # % & + / : ; < =
// > ? @ [ \ ] ^ _ ` { | } ~ and every byte from 127 up written as %XX.
QByteArray PercentEncode(const QString& value);

struct TMailRequest {
    const char* Path; // AccountPath or JigsawsPath
    QByteArray Body;  // application/x-www-form-urlencoded
};

namespace MailRequest {
TMailRequest Login(const QString& email, const QString& password);
TMailRequest Forgot(const QString& email);
TMailRequest Register(const QString& user, const QString& fullName, const QString& email,
                      const QString& password);
TMailRequest GetStatus(const TMailBoxIdentity& identity);
// An empty new password keeps the old one on the server.
TMailRequest Update(const TMailBoxIdentity& identity, const QString& newUser, const QString& newPassword,
                    const QString& newEmail, const QString& newFullName, bool contact);
TMailRequest DeleteBox(const TMailBoxIdentity& identity);
TMailRequest GetJigsawList(const TMailBoxIdentity& identity);
TMailRequest GetJigsaw(const TMailBoxIdentity& identity, const QString& messageId);
// DelJigsaw when del is true, else AckJigsaw.
TMailRequest DelOrAck(const TMailBoxIdentity& identity, const QString& messageId, bool del);
} // namespace MailRequest

// ---------------------------------------------------------------------------
// Upload (multipart form)

struct TUploadField {
    QString Name;
    QString Value;
};

// Eight upper-case hexadecimal digits of the random draw, then "_Synapse_boundary".
QByteArray UploadBoundary(uint32_t randomDraw);
// "multipart/form-data, boundary=" and the boundary.
QByteArray UploadContentType(const QByteArray& boundary);
// The six text fields of an upload in the server's order.
QList<TUploadField> UploadFields(const TMailBoxIdentity& identity, const QString& sendTo,
                                 const QString& subject, const QString& title, bool mystery);
// The whole upload body: the file part, then each text field, then the end mark.
QByteArray BuildUploadBody(const QByteArray& boundary, const QString& fileName, const QByteArray& fileBytes,
                           const QList<TUploadField>& fields);

// ---------------------------------------------------------------------------
// Replies

// The text before the first "," (the whole reply when there is none).
QString ReplyCode(const QString& reply);
// The text after the first "," (the whole reply when there is none).
QString ReplyReason(const QString& reply);
bool IsSuccessReply(const QString& reply);
// A named value "key value&&" anywhere in the reply.
QString ReplyValue(const QString& reply, const QString& key);
// A field of a mailbox list line ("username:", "emailid:", ...).
QString ListValue(const QString& line, const QString& key);
// The lines of a text split at CR, LF or CR LF; a final line break ends the
// last line rather than starting an empty one.
QStringList SplitLines(const QString& text);
// The list lines of a successful GetJigsawList reply (every line after the first).
QStringList ParseJigsawList(const QString& reply);

// Mailbox status values.
enum TMailBoxStatus : uint8_t {
    msNoIdentity = 0,
    msQuerying = 1,
    msNoMatch = 2,
    msTechnicalError = 3,
    msDisabled = 4,
    msNotActivated = 5,
    msNormal = 6,
};
// The status a GetStatus reply code gives (a code that is not a number counts as -1).
uint8_t StatusFromReplyCode(const QString& code);
// The profile dialog's text for a status.
QString MailBoxStatusText(uint8_t status);
// The notice button's hint for a number of waiting jigsaws.
QString WaitingCountHint(int32_t count);

// Texts of the mailbox requests' failures.
namespace MailText {
inline const QString Transport =
    QStringLiteral("Unable to communicate with jigsaw mailbox server, please try again later.");
inline const QString StatusRefused = QStringLiteral("Unable to retrieve jigsaw mailbox status. Reason: ");
inline const QString ListRefused =
    QStringLiteral("Unable to retrieve message list from jigsaw mailbox. Reason: ");
inline const QString UpdateRefused = QStringLiteral("Unable to update your profile. Reason: ");
inline const QString DeleteRefused = QStringLiteral("Unable to delete your jigsaw mailbox. Reason: ");
inline const QString DeleteDone = QStringLiteral("Your jigsaw mailbox has been deleted.");
inline const QString DeleteQuestion = QStringLiteral(
    "This operation cannot be undone. Are you really sure you wish to delete your jigsaw mailbox?");
inline const QString MsgDeleteRefused = QStringLiteral("Unable to delete msg on server. Reason: ");
} // namespace MailText
