#pragma once

#include "app/JigsawCommands.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QImage>

// A small jigsaw (12 pieces of a plain 160 x 120 picture) made in create
// mode and saved through the window's command; the board is left in create mode.
inline bool MakeSmallJigsaw(TJigsaw& jigsaw, const QString& file, const QString& title)
{
    jigsaw.SetMode(jmCreate);
    QImage picture(160, 120, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    jigsaw.Picture = picture;
    RandSeed = 4711;
    jigsaw.NewHeader(12, 5, 0, 2);
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, 160, 120);
    return SaveNewJigsawCommand(jigsaw, file, title, QString(), QString());
}
