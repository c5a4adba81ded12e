#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <functional>

// The news dialog's message panel: read-only rich text that fetches nothing
// by itself. Pictures come only from the image hook; style sheets, pages and
// every other resource load nothing, and links never open inside the panel
// (the dialog decides what a click does).
class TSimpleIpHtml : public QTextBrowser {
    Q_OBJECT
public:
    explicit TSimpleIpHtml(QWidget* parent = nullptr);

    // Answers an image address with a QImage, or an empty QVariant.
    std::function<QVariant(const QUrl& address)> OnGetImage;

    QVariant loadResource(int type, const QUrl& name) override;
};
