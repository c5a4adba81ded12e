#pragma once

// A small jigsaw of a given style cut and shaped for real, for the tests of
// the piece shapes and the piece sheet.
#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/Sprites.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace shapetest {

// An outline template written by the tests: a square with a notch or a bump
// in every side.
inline const char* const notchTemplate = "Title: Notch\n"
                                         "Corners: 1,5,9,13\n"
                                         "1, 0, 0\n2, 3, 0\n3, 5, 2\n4, 7, 0\n5, 10, 0\n6, 10, 3\n7, 8, 5\n"
                                         "8, 10, 7\n9, 10, 10\n10, 7, 10\n11, 5, 12\n12, 3, 10\n13, 0, 10\n"
                                         "14, 0, 7\n15, -2, 5\n16, 0, 3\n";

struct JigsawCase {
    const char* name;
    uint32_t style;
    uint16_t irregularity;
    uint16_t funAmount;
};

// Every piece style, and fun pieces among classic ones.
inline const JigsawCase everyStyle[] = {
    {"classic", 1, 6, 0}, {"blip", 2, 9, 0},    {"square", 3, 0, 0},      {"star", 4, 5, 0},
    {"round", 5, 9, 0},   {"mixture", 6, 7, 0}, {"fun classic", 1, 8, 4},
};

// Decodes a coded map of w x h into its values (the key 0 where transparent).
inline std::vector<uint8_t> decodeSprite(const TSpriteData& data, int32_t w, int32_t h)
{
    std::vector<uint8_t> map(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    size_t pos = 0;
    auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, data.data() + at, sizeof v);
        return v;
    };
    for (int32_t y = 0; y < h && pos + 4 <= data.size(); ++y) {
        const size_t end = pos + (word(pos) & 0xFFFF);
        size_t at = pos + 4;
        int32_t x = 0;
        while (at + 4 <= end && x < w) {
            const uint32_t run = word(at);
            const int32_t n = static_cast<int32_t>(run & 0xFFFF);
            at += 4;
            if ((run >> 16) == srOpaque) {
                for (int32_t k = 0; k < n && x + k < w; ++k)
                    map[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x + k)] =
                        data[at + k];
                at += static_cast<size_t>(n);
            }
            x += n;
        }
        pos = end;
    }
    return map;
}

// A board object with a 4 x 3 jigsaw of 40-pixel cells (160 x 120) by default.
class ShapedJigsaw : public ::testing::Test {
protected:
    RecordingMainWindow window;
    TJigsaw jigsaw;
    const TJigHeader savedHeader = JigHeader;
    const TJigConfig savedConfig = JigConfig;
    const uint32_t savedSeed = RandSeed;
    QTemporaryDir templateFolder;

    static constexpr int32_t boardWidth = 160;
    static constexpr int32_t boardHeight = 120;

    ShapedJigsaw() { Templates.ClearList(); }
    ~ShapedJigsaw() override
    {
        Templates.ClearList();
        JigHeader = savedHeader;
        JigConfig = savedConfig;
        RandSeed = savedSeed;
    }

    void loadTemplate()
    {
        QFile file(templateFolder.filePath(QStringLiteral("notch.asc")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notchTemplate);
        file.close();
        Templates.ScanFolder(templateFolder.path() + QStringLiteral("/"));
        ASSERT_EQ(Templates.Count(), 1);
    }

    void setHeader(const JigsawCase& c, int32_t width = boardWidth, int32_t height = boardHeight,
                   int32_t wanted = 12)
    {
        JigHeader = TJigHeader{};
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, wanted, width, height);
        JigHeader.Seed = 4711;
        JigHeader.Irregularity = c.irregularity;
        JigHeader.Style = c.style;
        JigHeader.FunAmount = c.funAmount;
        if (c.funAmount != 0 && Templates.Count() == 0)
            loadTemplate();
    }

    // A new piece list turned as given (angle of piece k: angles[k mod size]), shaped.
    bool shape(const std::vector<TAngle>& angles = {North})
    {
        jigsaw.CreatePieceList();
        for (size_t k = 0; k < jigsaw.Pieces.size(); ++k)
            jigsaw.Pieces[k]->Angle = angles[k % angles.size()];
        RandSeed = JigHeader.Seed;
        return jigsaw.MakePieces();
    }

    TFormPiece& piece(int32_t k) { return *jigsaw.Pieces[static_cast<size_t>(k)]; }

    // The board's look for pixel checks: the outline mode, smooth edges, no
    // drop shadows, the ghost picture at strength 5 on a plain colour.
    void setBoardLook(int32_t outline)
    {
        JigConfig.OutlineMode = outline;
        JigConfig.AntiAlias = true;
        JigConfig.Shadows = false;
        JigConfig.GhostPicture = true;
        JigConfig.GhostLevel = 5;
        JigConfig.BackColor = 0xAA9877;
        PieceSprite->SetBlend(true);
    }

    // Every piece on the board of a deskW x deskH desk, cut from a plain grey
    // picture, the ghost picture centred, in play.
    void playOnGreyPicture(int32_t deskW, int32_t deskH)
    {
        JigConfig.DeskWidth = deskW;
        JigConfig.DeskHeight = deskH;
        // The board control as large as the desk.
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskW, deskH);
        jigsaw.InitBoard();
        jigsaw.Picture = QImage(boardWidth, boardHeight, QImage::Format_ARGB32);
        jigsaw.Picture.fill(0xFF808080u);
        jigsaw.DrawSheet(jigsaw.MaskSheetData);
        JigHeader.NextChunkId = 1;
        JigHeader.GhostX = ghostCentreFraction;
        JigHeader.GhostY = ghostCentreFraction;
        jigsaw.SetMode(jmPlay);
        jigsaw.SetBoardSize(deskW, deskH);
    }

    // A board-size picture of colour ramps, drawn into the sheet.
    void paintRampPicture()
    {
        jigsaw.Picture = QImage(boardWidth, boardHeight, QImage::Format_ARGB32);
        for (int32_t y = 0; y < boardHeight; ++y)
            for (int32_t x = 0; x < boardWidth; ++x)
                jigsaw.Picture.setPixel(
                    x, y, 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | 99u);
        jigsaw.DrawSheet(jigsaw.MaskSheetData);
    }

    // Pixel (x, y) of piece k's cell of the mask sheet: true inside.
    bool inside(int32_t k, int32_t x, int32_t y) const
    {
        const int32_t cols = JigHeader.Cols;
        const int32_t sx = k % cols * JigHeader.CellWidth + x;
        const int32_t sy = k / cols * JigHeader.CellHeight + y;
        const size_t rowBytes = JigHeader.SheetWidth / 8;
        const uint8_t byte =
            jigsaw.MaskSheetData[static_cast<size_t>(sy) * rowBytes + static_cast<size_t>(sx / 8)];
        return (byte & (0x80 >> (sx % 8))) == 0;
    }

    // Piece k's mask as an opaque-where-inside 32-bit raster of its size.
    void maskRaster(int32_t k, TMyBitmap& raster)
    {
        const TFormPiece& p = piece(k);
        raster.SetSize(p.Width, p.Height);
        for (int32_t y = 0; y < p.Height; ++y)
            for (int32_t x = 0; x < p.Width; ++x)
                raster.SetPixel(x, y, inside(k, x, y) ? 0xFF000000u : 0u);
    }

    // The masks of all pieces as rasters, in grid order.
    std::vector<std::unique_ptr<TMyBitmap>> maskRasters()
    {
        std::vector<std::unique_ptr<TMyBitmap>> rasters;
        for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
            rasters.push_back(std::make_unique<TMyBitmap>());
            maskRaster(k, *rasters.back());
        }
        return rasters;
    }
};

} // namespace shapetest
