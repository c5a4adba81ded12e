#pragma once

#include <QString>

#include <memory>

// The start-up object: created first by the program block and freed last by
// the main window's destruction. It holds the product's display title.
class TStartup {
public:
    TStartup();

    // The product's display title (at most TitleMaxChars characters).
    QString Title() const { return title; }
    // The version number: the text after the first "v" of the version text.
    QString VersionTitle() const;

    static constexpr int TitleMaxChars = 64;

private:
    QString title;
};

extern std::unique_ptr<TStartup> Startup;
