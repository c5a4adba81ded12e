#pragma once

#include <QString>

// A news message's text comes from whoever answers at the news address, and
// the rich-text panel lays out whatever markup it is given: a table with a
// padding of two thousand million pixels, or a thousand tables one inside
// another, keeps it busy for good. Before it reaches the panel, a message is
// cut down to the little a message needs: bold, italic, underline, line
// breaks, paragraphs, links (their address), the font's colour and pictures
// (their address; the panel's image hook decides what they show). Every
// other tag goes, its text stays; the contents of scripts, style sheets and
// comments go too. The result is well formed, nested at most MaxDepth deep,
// and its size grows at most linearly with the input's.
namespace NewsHtml {

// Elements open one inside another at most.
inline constexpr int MaxDepth = 16;
// Tags kept in one message (each start tag counts, closing ones do not);
// later tags are dropped and their text kept.
inline constexpr int MaxTags = 2000;
// Pictures kept in one message; later ones are dropped.
inline constexpr int MaxPictures = 16;
// Characters of text kept in one message; the rest is cut.
inline constexpr qsizetype MaxTextChars = 16 * 1024;

} // namespace NewsHtml

// The message's markup cut to the tags and attributes above.
QString CleanNewsHtml(const QString& html);
