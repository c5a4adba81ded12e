#pragma once

#include "app/mainwindow/JigsawCommands.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QImage>

// A small jigsaw (12 pieces of a plain 160 x 120 picture) made in create
// mode and saved through the window's command; the board is left in create mode.
inline bool MakeSmallJigsaw(TJigsaw& jigsaw, const QString& file, const QString& title,
                            const QString& creator = QString())
{
    jigsaw.SetMode(jmCreate);
    QImage picture(160, 120, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    jigsaw.Picture = picture;
    RandSeed = 4711;
    jigsaw.NewHeader(12, 5, 0, 2);
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, 160, 120);
    return SaveNewJigsawCommand(jigsaw, file, title, creator, QString());
}

// A 12-piece jigsaw of a 240 x 180 picture of colour ramps, so that every
// piece and the ghost differ from the board, saved at file; the board is left
// in create mode.
inline bool MakeStripesJigsaw(TJigsaw& jigsaw, const QString& file)
{
    QImage picture(240, 180, QImage::Format_ARGB32);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, 90 + y / 2, (x + y) % 256));
    jigsaw.SetMode(jmCreate);
    jigsaw.Picture = picture;
    RandSeed = 99;
    jigsaw.NewHeader(12, 4, 0, 1);
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, picture.width(), picture.height());
    return bool(jigsaw.SaveNewJigsaw(file, QStringLiteral("Stripes"), QString(), QString()));
}
