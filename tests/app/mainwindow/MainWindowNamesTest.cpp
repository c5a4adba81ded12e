// Every component name that the layers below the window pass through the
// window link must exist in the window: read from their sources, and seen
// while the board runs through its modes.
#include "MainFormFixture.h"

#include "BuildInfo.h"
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "engine/Jigsaw.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The link calls that take a component name.
const QStringList NameCalls = {"setEnabled",  "setVisible",  "setChecked",   "isEnabled",
                               "isVisible",   "isChecked",   "tag",          "setTag",
                               "controlSize", "parkControl", "unparkControl"};

QString withoutComments(QString text)
{
    // Block comments are removed before line comments, so a // inside a block comment cannot cut
    // off the block's end. The lazy match stops at the first closing mark.
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("//[^\\n]*"));
    return text.remove(block).remove(line);
}

// Names written as string literals in the statements that call the link by
// name (directly, or through a helper of the same name that takes a list).
QSet<QString> namesInSources(const QString& folder)
{
    // Only quoted identifiers count, starting with a letter.
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z][A-Za-z0-9_]*)\""));
    // One of the link call names as a whole word, followed by an opening parenthesis.
    static const QRegularExpression call(QStringLiteral("\\b(%1)\\s*\\(").arg(NameCalls.join(u'|')));
    QSet<QString> names;
    // Searches the whole folder tree for sources and headers.
    QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = withoutComments(QString::fromUtf8(file.readAll()));
        // Only files that reach the window link are read.
        if (!text.contains(QLatin1String("mainWindow()")) && !text.contains(QLatin1String("MainWindowLink&")))
            continue;
        // Splitting at semicolons counts a literal only when it shares a statement with a name
        // call. For example, setEnabled({"A", "B"}, true) yields both A and B.
        for (const QString& statement : text.split(u';')) {
            if (!call.match(statement).hasMatch())
                continue;
            for (auto it = literal.globalMatch(statement); it.hasNext();)
                names.insert(it.next().captured(1));
        }
    }
    return names;
}

// Passes every call to the window and keeps the names asked for.
class TNameRecorder final : public MainWindowLink {
public:
    explicit TNameRecorder(MainWindowLink& window) : window(window) {}
    QSet<QString> names;

    void setEnabled(const QString& name, bool on) override { window.setEnabled(seen(name), on); }
    void setVisible(const QString& name, bool on) override { window.setVisible(seen(name), on); }
    void setChecked(const QString& name, bool on) override { window.setChecked(seen(name), on); }
    bool isEnabled(const QString& name) const override { return window.isEnabled(seen(name)); }
    bool isVisible(const QString& name) const override { return window.isVisible(seen(name)); }
    bool isChecked(const QString& name) const override { return window.isChecked(seen(name)); }
    int tag(const QString& name) const override { return window.tag(seen(name)); }
    void setTag(const QString& name, int tag) override { window.setTag(seen(name), tag); }
    QSize controlSize(const QString& name) const override { return window.controlSize(seen(name)); }
    void parkControl(const QString& name) override { window.parkControl(seen(name)); }
    void unparkControl(const QString& name) override { window.unparkControl(seen(name)); }
    void setStatusText(const QString& text) override { window.setStatusText(text); }
    void repaintStatus() override { window.repaintStatus(); }
    void setProgressVisible(bool on) override { window.setProgressVisible(on); }
    void setProgressPosition(int percent) override { window.setProgressPosition(percent); }
    void updateBoardNow() override { window.updateBoardNow(); }
    // Does nothing, so no events are pumped while names are recorded.
    void processMessages() override {}
    void updateGhostButtons() override { window.updateGhostButtons(); }
    void showMessage(const QString& text) override { window.showMessage(text); }
    bool developerMode() const override { return window.developerMode(); }

private:
    MainWindowLink& window;
    const QString& seen(const QString& name) const
    {
        // The const overrides record too, hence the cast. The same reference is handed on to the
        // window.
        const_cast<TNameRecorder*>(this)->names.insert(name);
        return name;
    }
};

QStringList missingFrom(const TMainForm& form, const QSet<QString>& names)
{
    QStringList missing;
    for (const QString& name : names)
        if (!form.Component(name))
            missing << name;
    // Sorted so the result compares and prints the same on every run.
    missing.sort();
    return missing;
}

} // namespace

TEST_F(MainFormTest, EveryNameInTheSourcesBelowTheWindowExists)
{
    // The root lies two folders above the source resources, and the layer folders sit under it.
    const QString root = QDir::cleanPath(QString::fromUtf8(BuildInfo::SourceResources) + "/../..");
    QSet<QString> names;
    for (const char* layer : {"core", "engine", "library", "online"})
        names.unite(namesInSources(root + u'/' + QLatin1String(layer)));
    // The reading must find the names the modes switch, or it reads nothing.
    ASSERT_TRUE(names.contains("SpeedHint") && names.contains("Outlines") && names.contains("RotateLeft"))
        << QStringList(names.values()).join(u' ').toStdString();
    EXPECT_EQ(missingFrom(*form, names), QStringList());
}

TEST_F(MainFormTest, EveryNameTheBoardAsksForExists)
{
    showForm();
    clearUnknownNames();
    TNameRecorder recorder(*form);
    // Every name the board asks for now passes through the recorder on its way to the window.
    setMainWindow(&recorder);
    JigConfig.Capture();
    // Each mode is entered, with play entered again at the end after choose.
    for (const TJigsawMode mode : {jmPlay, jmCreate, jmChoose, jmPlay})
        JigsawObj->SetMode(mode);
    JigsawObj->EnableCheats(true);
    JigsawObj->EnableCheats(false);
    JigsawObj.reset();
    // Replacing the jigsaw also records names used when it is destroyed and rebuilt.
    JigsawObj = std::make_unique<TJigsaw>();
    // The window is linked again before the checks, so later code does not reach the recorder.
    setMainWindow(form.get());
    // Over fifty names shows the recording saw real traffic.
    EXPECT_GT(recorder.names.size(), 50);
    EXPECT_EQ(missingFrom(*form, recorder.names), QStringList());
    EXPECT_EQ(unknownNames(), QStringList());
}

TEST_F(MainFormTest, AnUnknownNameIsReportedOnce)
{
    clearUnknownNames();
    form->setEnabled(QStringLiteral("NoSuchItem"), true);
    EXPECT_FALSE(form->isChecked(QStringLiteral("NoSuchItem")));
    EXPECT_EQ(form->tag(QStringLiteral("NoSuchButton")), 0);
    // Each unknown name is listed once, in the order first asked for.
    EXPECT_EQ(unknownNames(), QStringList({"NoSuchItem", "NoSuchButton"}));
    // Cleared so later tests do not see these names.
    clearUnknownNames();
}
