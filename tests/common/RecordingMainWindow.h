#pragma once

#include "core/MainWindowLink.h"

#include <QHash>
#include <QStringList>

#include <functional>

// A main window for engine and core tests: keeps every control's state by
// name and records each call as a line of text, in order.
class RecordingMainWindow : public MainWindowLink {
public:
    // Defaults make a control that was never touched read as enabled, visible, unchecked, untagged
    // and not parked.
    struct Control {
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        int tag = 0;
        bool parked = false;
        QSize size;
        QRect bounds;
        QString hint;
        QString glyph;
        QString caption;
    };

    // The constructor hands itself to setMainWindow and the destructor hands over nullptr, so code
    // that reaches the window through that link finds this object only while it lives.
    RecordingMainWindow() { setMainWindow(this); }
    ~RecordingMainWindow() override { setMainWindow(nullptr); }

    QHash<QString, Control> controls;
    QStringList calls;
    // Every rectangle invalidated, in order.
    QList<QRect> invalidated;
    QString statusText;
    bool progressVisible = false;
    int progressPosition = 0;
    QStringList messages;
    bool developer = false;
    // The ghost strength the window reports; -1 keeps the board's own.
    int ghost = -1;
    int ghostLevel() const override { return ghost; }

    void setEnabled(const QString& name, bool on) override
    {
        controls[name].enabled = on;
        calls << QStringLiteral("enable %1 %2").arg(name).arg(on);
    }
    void setVisible(const QString& name, bool on) override
    {
        controls[name].visible = on;
        calls << QStringLiteral("visible %1 %2").arg(name).arg(on);
    }
    void setChecked(const QString& name, bool on) override
    {
        controls[name].checked = on;
        calls << QStringLiteral("check %1 %2").arg(name).arg(on);
    }
    // Getters use value(), which gives a default Control for an unknown name without adding it to
    // controls, while setters use operator[], which creates the entry.
    bool isEnabled(const QString& name) const override { return controls.value(name).enabled; }
    bool isVisible(const QString& name) const override { return controls.value(name).visible; }
    bool isChecked(const QString& name) const override { return controls.value(name).checked; }
    int tag(const QString& name) const override { return controls.value(name).tag; }
    // No line goes into calls here, so tests read the tag back through tag() rather than from
    // calls.
    void setTag(const QString& name, int tag) override { controls[name].tag = tag; }
    QSize controlSize(const QString& name) const override { return controls.value(name).size; }
    void parkControl(const QString& name) override
    {
        controls[name].parked = true;
        calls << QStringLiteral("park %1").arg(name);
    }
    void unparkControl(const QString& name) override
    {
        controls[name].parked = false;
        calls << QStringLiteral("unpark %1").arg(name);
    }
    // Every event sound played, in order.
    QList<int> sounds;
    // The event goes into both sounds and calls, but the interrupt flag appears only in calls:
    // event 3 gives "sound 3 interrupt" or just "sound 3".
    void playSoundEvent(int event, bool interrupt) override
    {
        sounds << event;
        calls << QStringLiteral("sound %1%2")
                     .arg(event)
                     .arg(interrupt ? QStringLiteral(" interrupt") : QString());
    }
    void setStatusText(const QString& text) override
    {
        statusText = text;
        calls << QStringLiteral("status %1").arg(text);
    }
    void repaintStatus() override { calls << QStringLiteral("repaintStatus"); }
    void setProgressVisible(bool on) override
    {
        progressVisible = on;
        calls << QStringLiteral("progressVisible %1").arg(on);
    }
    // Called at each progress position shown, where the window repaints.
    std::function<void()> onProgress;
    // The percent is stored and logged before onProgress runs, so the callback already sees the
    // new position.
    void setProgressPosition(int percent) override
    {
        progressPosition = percent;
        calls << QStringLiteral("progress %1").arg(percent);
        if (onProgress)
            onProgress();
    }
    // The call line keeps the control's name and the rectangle's geometry, while invalidated keeps
    // only the rectangle: QRect(10, 20, 30, 40) on "Board" logs "invalidate Board 10 20 30 40".
    void invalidateRect(const QString& name, const QRect& rect) override
    {
        invalidated << rect;
        calls << QStringLiteral("invalidate %1 %2 %3 %4 %5")
                     .arg(name)
                     .arg(rect.x())
                     .arg(rect.y())
                     .arg(rect.width())
                     .arg(rect.height());
    }
    void updateBoardNow() override { calls << QStringLiteral("updateBoardNow"); }
    void processMessages() override { calls << QStringLiteral("processMessages"); }
    void updateGhostButtons() override { calls << QStringLiteral("updateGhostButtons"); }
    void showMessage(const QString& text) override
    {
        messages << text;
        calls << QStringLiteral("message %1").arg(text);
    }
    bool developerMode() const override { return developer; }
    QRect controlBounds(const QString& name) const override { return controls.value(name).bounds; }
    void setControlBounds(const QString& name, const QRect& bounds) override
    {
        controls[name].bounds = bounds;
    }
    // This returns the same stored bounds as controlBounds, so one setControlBounds call sets both
    // answers.
    QRect controlRectOnBoard(const QString& name) const override { return controls.value(name).bounds; }
    void setHint(const QString& name, const QString& hint) override { controls[name].hint = hint; }
    void setGlyph(const QString& name, const QString& imageName) override
    {
        controls[name].glyph = imageName;
    }
    // Only logged; nothing in controls changes.
    void setPosition(const QString& name, int position) override
    {
        calls << QStringLiteral("position %1 %2").arg(name).arg(position);
    }
    void setCaption(const QString& name, const QString& caption) override
    {
        controls[name].caption = caption;
    }
    void createTrayButton(int trayNo) override
    {
        // QList accepts duplicates, so creating the same tray twice lists it twice.
        trayButtons << trayNo;
        calls << QStringLiteral("createTrayButton %1").arg(trayNo);
    }
    void freeTrayButton(int trayNo) override
    {
        // removeOne drops only the first matching tray number, and the control state kept under
        // "BoxBtn<trayNo>" is erased along with it.
        trayButtons.removeOne(trayNo);
        controls.remove(QStringLiteral("BoxBtn%1").arg(trayNo));
        calls << QStringLiteral("freeTrayButton %1").arg(trayNo);
    }
    void popupMenu(const QString& name, const QPoint& boardPoint) override
    {
        // The board point is logged as "x,y", e.g. "popup Menu 5,9".
        calls << QStringLiteral("popup %1 %2,%3").arg(name).arg(boardPoint.x()).arg(boardPoint.y());
    }
    // The tray buttons that exist, by tray number.
    QList<int> trayButtons;
};
