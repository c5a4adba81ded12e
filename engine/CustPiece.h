#pragma once

#include "core/Geometry.h"
#include "engine/Bezier.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;

// Outline templates: the drawn outlines (an animal, a letter, any shape) that
// fun pieces follow instead of knobs. Each is a ".asc" text file in the
// resources folder's "Pieces" folder or its subfolders:
//   free header lines ("Title: ...", "Author: ..." among them),
//   "Corners: c1,c2,c3,c4"  node numbers of the top-left, top-right,
//                           bottom-right and bottom-left corners,
//   "1, x, y", "2, x, y", ...  the nodes once round the outline, to the end
//                              of the file.

// Sides of an outline: 0 top, 1 right, 2 bottom, 3 left.
inline constexpr int32_t TemplateSideCount = 4;
// A piece outline side holds at most this many points, and a template side
// becomes one outline point per node.
inline constexpr int32_t MaxTemplateSideNodes = static_cast<int32_t>(SideOutlineCapacity);

struct TTemplatePoint {
    float X = 0;
    float Y = 0;
};

// One side of a template: the top and bottom run from left to right, the
// right and left from top to bottom, like the sides of a piece outline.
struct TTemplateSide {
    std::vector<TTemplatePoint> Points;

    int32_t Count() const { return static_cast<int32_t>(Points.size()); }
    // The side's ends; the side of a loaded template has at least two points.
    const TTemplatePoint& First() const { return Points.front(); }
    const TTemplatePoint& Last() const { return Points.back(); }
};

class TTemplate {
public:
    QString Name;       // the file name without folder and extension
    QStringList Header; // the file's lines before the node list
    float Width = 0;    // extent after normalisation: largest x
    float Height = 0;   // and largest y
    std::array<TTemplateSide, TemplateSideCount> Sides;
    uint8_t Enabled = 1; // 0: switched off by the player

    // Side k (0..3); an empty side for any other k.
    const TTemplateSide& Side(int32_t k) const;
    // The values of the header lines "Title:" and "Author:" (the last one
    // counts); empty when there is none.
    QString GetTitle() const;
    QString GetAuthor() const;
    // The sum over the four sides of their point count - 1.
    int32_t NodeCount() const;
    // The preview: the outline fitted and centred in the rectangle, drawn with
    // the painter's pen; with numbers, the corners are numbered 1..4.
    void Draw(QPainter& canvas, const TRect& rect, bool withNumbers) const;
    // The binary form of the gift file (the name is not written); false when
    // the device did not take it all.
    bool SaveToStream(QIODevice& stream) const;
};

// The list of templates in hand and the names the player switched off.
class TTemplates {
public:
    TTemplates() = default;
    // Writes the switched-off names to "Pieces.ini" once Load has named it.
    ~TTemplates();
    TTemplates(const TTemplates&) = delete;
    TTemplates& operator=(const TTemplates&) = delete;

    QString IniPath;                              // "Pieces.ini" in the data folder; empty until Load
    QStringList Disabled;                         // names of the switched-off templates
    std::vector<std::unique_ptr<TTemplate>> List; // a template's number in a cut is its position + 1
    // Moves on whenever the list is scanned again or loses templates: a cut
    // made before may no longer be the cut of the list in hand.
    uint32_t Revision = 0;

    int32_t Count() const { return static_cast<int32_t>(List.size()); }

    // Reads "Pieces.ini" from the data folder, scans the "Pieces" folder of
    // the resources folder and takes the switched-off templates out.
    void Load();
    void Load(const QString& dataFolder, const QString& piecesFolder);
    // Reads every "*.asc" file below the resources folder's "Pieces" folder
    // (or the given folder, with a trailing "/"); a bad file is reported and
    // left out. Templates named in Disabled are marked switched off.
    void ScanFolder();
    void ScanFolder(const QString& piecesFolder);
    // Disabled := the names of the switched-off templates, which leave the list.
    void RemoveDisabled();
    void ClearList();
    // The message box for a bad template file: reason 1..3, the node number
    // for reasons 2 and 3; reason 0 for a file that cannot be read at all.
    void ReportError(int32_t reason, const QString& file, int32_t number);
    // Every template's binary form, in list order.
    bool SaveToStream(QIODevice& stream) const;

private:
    void WriteDisabled() const;
};

extern TTemplates Templates;
