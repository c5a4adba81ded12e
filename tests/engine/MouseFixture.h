#pragma once

// A small jigsaw cut and shaped for real, laid out on a board in play, with
// scripted mouse events: the fixture of the board's mouse tests.
#include "ShapedJigsaw.h"

#include "core/OptionsStore.h"
#include "core/Util.h"
#include "engine/JigHeader.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace mousetest {

using shapetest::everyStyle;

constexpr int32_t deskW = 520;
constexpr int32_t deskH = 400;
// Where the tests lay the picture out, away from the ghost picture's place.
constexpr TPoint layout{300, 180};

class Mouse : public shapetest::ShapedJigsaw {
protected:
    const TOptionsStore savedOptions = OptionsStore;
    const uint8_t savedActionKey = ActionKey;
    uint32_t clock = 100000;

    ~Mouse() override
    {
        OptionsStore = savedOptions;
        ActionKey = savedActionKey;
    }

    void SetUp() override
    {
        JigConfig.OutlineMode = TJigConfig::OutlineFoil;
        JigConfig.Shadows = true;
        JigConfig.GhostPicture = true;
        JigConfig.Rotation = true;
        JigConfig.AllowCheating = false;
        JigConfig.BackColor = 0x336699;
        OptionsStore.ResetToDefaults();
        ActionKey = ActionKeyAlt;
        setHeader(everyStyle[0]);
        ASSERT_TRUE(shape());
        playOnGreyPicture(deskW, deskH);
        // Every piece in one corner, each its own chunk.
        for (int32_t k = 0; k < JigHeader.PieceCount; ++k) {
            piece(k).X = 0;
            piece(k).Y = 0;
            piece(k).ChunkId = uint32_t(100 + k);
        }
        JigConfig.SnapDivisor = 4;
        snap = JigHeader.CellHeight / JigConfig.SnapDivisor;
        window.sounds.clear();
    }

    // Lays piece k where it lies in the picture laid out at `layout`, moved by (dx, dy).
    void place(int32_t k, int32_t dx = 0, int32_t dy = 0)
    {
        piece(k).X = layout.X + piece(k).SourceX + dx;
        piece(k).Y = layout.Y + piece(k).SourceY + dy;
    }
    TPoint laidAt(int32_t k) const
    {
        const TFormPiece& p = *jigsaw.Pieces[size_t(k)];
        return {layout.X + p.SourceX, layout.Y + p.SourceY};
    }
    // Makes the board draw the pieces where the tests put them.
    void redraw()
    {
        jigsaw.ListBoardPieces();
        // Laying the board out places its chunks from their stored places.
        jigsaw.StorePositions(jigsaw.Board()->Pieces, jigsaw.Board()->ClientRect());
        jigsaw.SetBoardSize(deskW, deskH);
    }
    void joinChunk(std::initializer_list<int32_t> ks)
    {
        const uint32_t id = piece(*ks.begin()).ChunkId;
        for (int32_t k : ks) {
            piece(k).ChunkId = id;
            piece(k).Joined = true;
        }
    }

    // A board point where piece k is the topmost piece with an opaque pixel.
    TPoint grabPoint(int32_t k)
    {
        const TFormPiece& p = piece(k);
        for (int32_t y = p.Y + p.Height / 2; y < p.Y + p.Height; ++y)
            for (int32_t x = p.X + p.Width / 2; x < p.X + p.Width; ++x)
                if (jigsaw.TrayAt(x, y)->PieceAt(x, y, true) == &p)
                    return {x, y};
        ADD_FAILURE() << "no point grabs piece " << k;
        return {};
    }

    void press(TPoint p, uint32_t shift = 0, TBoxMouseButton button = mbLeft)
    {
        clock += 50;
        jigsaw.MouseDown(button, p.X, p.Y, shift, clock);
    }
    void move(TPoint p) { jigsaw.MouseMove(p.X, p.Y, 0); }
    void release(TPoint p, TBoxMouseButton button = mbLeft)
    {
        clock += 50;
        jigsaw.MouseUp(button, p.X, p.Y, 0, clock);
    }
    // Presses on piece k, drags it by (dx, dy) in two moves and lets go.
    void dragBy(int32_t k, int32_t dx, int32_t dy)
    {
        const TPoint from = grabPoint(k);
        const TPoint to{from.X + dx, from.Y + dy};
        press(from);
        move({from.X + dx / 2 + 1, from.Y + dy / 2 + 1});
        move(to);
        release(to);
    }

    TPoint at(int32_t k) { return {piece(k).X, piece(k).Y}; }
    int32_t snap = 0;
};

} // namespace mousetest
