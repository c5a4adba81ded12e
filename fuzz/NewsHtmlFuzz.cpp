// Feeds arbitrary bytes to the news message cleaner as a message body, and
// lays out what it keeps as the news panel would; with -timeout, a body
// whose cleaned markup the layout cannot finish shows as a slow input.

#include "online/NewsHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

// The panel answers pictures through its own hook: here nothing is loaded,
// so no address can reach the file system.
class TNoResourceDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

// Fontconfig keeps its caches until the process ends: not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TNoResourceDocument document;
    document.setTextWidth(600);
    document.setHtml(CleanNewsHtml(body));
    (void)document.documentLayout()->documentSize();
    return 0;
}
