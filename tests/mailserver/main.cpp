// The tests' local mailbox server as a program of its own, for trying the
// mailbox by hand: start it, then the game with TESSELLORA_MAILBOX_URL set to
// the address it prints. It knows the player "jo" (e-mail jo@example.org,
// password "tessellora") with one jigsaw waiting from "ann"; whoever
// registers is added and can be used at once.
#include "engine/JigFileSample.h"
#include "online/TestMailServer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TTestMailServer server;
    server.setActivateNewAccounts(true);
    server.addAccount({QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                       QStringLiteral("tessellora"), 0, true});
    JigFileSample::Sample sample = JigFileSample::makeSample(false);
    sample.header.Title.assign(QStringLiteral("A jigsaw from Ann"));
    server.addWaiting(QStringLiteral("jo"),
                      {QStringLiteral("1"), QStringLiteral("from ann.jsm"),
                       QStringLiteral("A jigsaw from Ann"),
                       QStringLiteral("Here's a jigsaw I made for you..."), QStringLiteral("ann"),
                       QStringLiteral("Ann Other"), JigFileSample::writeSample(sample), 1});
    std::printf("TESSELLORA_MAILBOX_URL=%s\n", server.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
