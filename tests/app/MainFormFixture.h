#pragma once

#include "app/Startup.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"

#include "core/UtilFiles.h"
#include "library/Library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The main window as the program block makes it: the start-up object first,
// then the window. Message boxes are answered with `answer` and recorded, and
// each step of the life cycle is recorded in `steps`.
class MainFormTest : public ::testing::Test {
protected:
    MainFormTest()
    {
        TMainForm::LifeCycleTrace = [this](const QString& step) { steps << step; };
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            return answer;
        });
        // Every test starts as a first start, whatever an earlier one wrote.
        QFile::remove(UserDataFolder() + QStringLiteral("Config.ini"));
        Startup = std::make_unique<TStartup>();
        form = std::make_unique<TMainForm>();
    }

    ~MainFormTest() override
    {
        form.reset();
        Startup.reset();
        SetMessageAnswerer({});
        TMainForm::LifeCycleTrace = {};
    }

    // Shows the window and lets it be painted.
    void showForm()
    {
        form->show();
        QCoreApplication::processEvents();
    }

    // An empty library folder without a saved layout, then the start-up
    // forms and the window shown; returns the library folder.
    QString showWithEmptyLibrary()
    {
        const QString library = JigsawsFolder();
        QDir(library).removeRecursively();
        QDir().mkpath(library);
        QFile::remove(UserDataFolder() + QLatin1String(foldersLayoutName));
        QFile::remove(UserDataFolder() + QLatin1String(nodesLayoutName));
        CreateStartupForms(form.get());
        showForm();
        return library;
    }

    QStringList steps;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::unique_ptr<TMainForm> form;
};
