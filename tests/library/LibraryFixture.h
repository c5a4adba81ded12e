/*
 * Resets the global library, the jigsaws folder and the saved layout files before each test, and
 * sets a 1000 by 700 desk. It also sets the paint box and control panel bounds in a recording main
 * window. Helpers write jigsaw files from the sample writer, with a chosen title or a one-colour
 * stored thumbnail, or write raw bytes, and read files back whole. LibraryWindow also keeps the
 * caption and group of each folder button currently created. LibraryDeskTest adds the GUI images
 * and a desk bitmap, and frees the library before the GUI.
 */
#pragma once

// A library root in the temporary data folder, filled by each test, and a
// main window that records the folder buttons.

#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "core/Gui.h"
#include "core/MyBitmaps.h"
#include "core/UtilFiles.h"
#include "engine/JigFileSample.h"
#include "library/Library.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>

#include <memory>

#include <gtest/gtest.h>

// Records the folder buttons besides everything else.
class LibraryWindow : public RecordingMainWindow {
public:
    QMap<QString, QString> captions; // button name -> caption
    QMap<QString, int> groups;

    void createFolderButton(const QString& name, const QString& caption, int groupIndex) override
    {
        // A button created again under the same name overwrites both entries, so each name appears
        // once.
        captions[name] = caption;
        groups[name] = groupIndex;
    }
    void freeFolderButton(const QString& name) override
    {
        // Both maps drop the name, so a freed button no longer shows up in the tests' checks.
        captions.remove(name);
        groups.remove(name);
    }
    void setCaption(const QString& name, const QString& caption) override { captions[name] = caption; }
};

class LibraryTest : public ::testing::Test {
public:
    static constexpr int32_t deskWidth = 1000;
    static constexpr int32_t deskHeight = 700;

    LibraryWindow window;

    void SetUp() override
    {
        // Any library left by an earlier test is freed before its folder is deleted.
        FreeLibrary();
        QDir(JigsawsFolder()).removeRecursively();
        QDir().mkpath(JigsawsFolder());
        // Removes the saved layouts and the install marker so nothing written by an earlier test
        // is read back.
        for (const char* name : {foldersLayoutName, nodesLayoutName, installMarkerName})
            QFile::remove(UserDataFolder() + QLatin1String(name));
        JigConfig.DeskWidth = deskWidth;
        JigConfig.DeskHeight = deskHeight;
        LibraryOptions = TLibraryOptions{};
        FolderWindowCascade = folderWindowCascadeStart;
        // The paint box sits 40 pixels down and is desk-sized; layout tests change its size or the
        // panel bounds to check moves.
        window.controls[QStringLiteral("PaintBox1")].bounds = QRect(0, 40, deskWidth, deskHeight);
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskWidth, deskHeight);
        window.controls[QStringLiteral("CtrlPanel")].bounds = QRect(8, 120, 346, 365);
    }

    void TearDown() override { FreeLibrary(); }

    static QString root() { return JigsawsFolder(); }

    // A small sound jigsaw file with the title, at a path below the root.
    static void writeJigsaw(const QString& relativePath, const QString& title)
    {
        JigFileSample::Sample s = JigFileSample::makeSample(false);
        s.header.Title.assign(title);
        writeBytes(relativePath, JigFileSample::writeSample(s));
    }

    // A jigsaw whose stored thumbnail is one solid colour.
    static void writeSolidJigsaw(const QString& relativePath, const QString& title, uint32_t colour)
    {
        JigFileSample::Sample s = JigFileSample::makeSample(false);
        s.header.Title.assign(title);
        // The stored thumbnail is replaced by one of the sample's size, filled with the colour.
        s.thumbnail =
            QImage(JigFileSample::sampleThumbWidth, JigFileSample::sampleThumbHeight, QImage::Format_RGB32);
        s.thumbnail.fill(QColor::fromRgba(colour));
        writeBytes(relativePath, JigFileSample::writeSample(s));
    }

    static void writeBytes(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = root() + relativePath;
        // Parent folders are made first, so paths such as "Holidays/beach.jsm" work on a fresh
        // root. An ASSERT failure here returns only from this helper, and the calling test goes
        // on.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static void writeText(const QString& path, const QByteArray& text)
    {
        // Takes a full path, not one below the root, and does not check how much was written.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Dereferences JigFolders, so a test must create it first.
    static TJigFolders& library() { return *JigFolders; }

    static QStringList fileNames(const TJigFolder& folder)
    {
        QStringList names;
        for (const auto& node : folder.Nodes)
            names << node->FileName;
        return names;
    }
};

// A desk-sized bitmap and the skin's frames, as the game draws the library.
class LibraryDeskTest : public LibraryTest {
public:
    TMyBitmap desk;

    void SetUp() override
    {
        LibraryTest::SetUp();
        GuiObj = std::make_unique<TGui>();
        GuiObj->LoadImages();
        desk.SetPixelFormat(pf32bit);
        desk.SetSize(deskWidth, deskHeight);
    }

    void TearDown() override
    {
        // The library is freed before GuiObj is reset.
        FreeLibrary();
        GuiObj.reset();
        LibraryTest::TearDown();
    }
};
