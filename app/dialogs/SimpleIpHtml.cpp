#include "app/dialogs/SimpleIpHtml.h"

#include <QTextDocument>

TSimpleIpHtml::TSimpleIpHtml(QWidget* parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    setUndoRedoEnabled(false);
}

QVariant TSimpleIpHtml::loadResource(int type, const QUrl& name)
{
    // Never the base class: it would read any local file the text names.
    if (type == QTextDocument::ImageResource && OnGetImage)
        return OnGetImage(name);
    return {};
}
