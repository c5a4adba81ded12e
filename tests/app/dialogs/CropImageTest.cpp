// "Crop image" in the Make-a-Jigsaw window: the crop box starts an eighth
// inside each side of the picture shown, the cut follows the box, and
// unchecking the item cuts the whole picture again.
#include "MainFormFixture.h"

#include "common/TestEnvironment.h"

#include "app/dialogs/GenerateDlg.h"
#include "core/Geometry.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QAction>
#include <QImage>

namespace {

class CropImage : public MainFormTest {
protected:
    CropImage()
    {
        CreateStartupForms(form.get());
        showForm();
    }
    // Create mode with a picture of the given size, placed as the size item says.
    void startCreating(int w, int h, const char* sizeItem)
    {
        const QString path = TestEnvironment::dataFolder() + QStringLiteral("/Crop.png");
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 60));
        ASSERT_TRUE(image.save(path, "PNG"));
        form->CreateJigsaw(path, QStringLiteral("Crop"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(JigsawObj->IsCreating());
        QAction* size = GenerateDlg->findChild<QAction*>(QString::fromLatin1(sizeItem));
        ASSERT_NE(size, nullptr) << sizeItem;
        if (!size->isChecked())
            size->trigger();
        QCoreApplication::processEvents();
    }
    void toggleCrop()
    {
        GenerateDlg->CropItem->trigger();
        form->PaintBox1->repaint(); // the cut follows the box when the board is painted
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(CropImage, TheBoxStartsAnEighthInsideThePictureShownAndTheCutFollowsIt)
{
    const struct {
        int w, h;
        const char* sizeItem;
    } cases[] = {
        {800, 600, "OriginalItem"},
        {400, 300, "OriginalItem"},
        {3000, 1000, "ScaleItem"},
        {320, 480, "StretchItem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeItem);
        startCreating(c.w, c.h, c.sizeItem);
        const QSize board = form->PaintBox1->size();
        const TRect shown =
            IntersectRect(Bounds(0, 0, board.width(), board.height()), JigsawObj->PictureRect());
        ASSERT_GT(shown.width(), 100);
        const int32_t dx = shown.width() / 8;
        const int32_t dy = shown.height() / 8;
        const TRect expected = Rect(shown.Left + dx, shown.Top + dy, shown.Right - dx, shown.Bottom - dy);

        toggleCrop();
        ASSERT_TRUE(GenerateDlg->CropItem->isChecked());
        EXPECT_EQ(JigsawObj->CropState, csShown);
        EXPECT_EQ(JigsawObj->CropBox.BoundsRect(), expected);
        EXPECT_EQ(JigsawObj->FileDialogValues.CropBox, expected);
        EXPECT_EQ(int32_t(JigHeader.BoardWidth), expected.width()) << "the cut is of the crop box";
        EXPECT_EQ(int32_t(JigHeader.BoardHeight), expected.height());

        toggleCrop();
        EXPECT_FALSE(GenerateDlg->CropItem->isChecked());
        EXPECT_EQ(JigsawObj->CropState, csNone);
        EXPECT_EQ(int32_t(JigHeader.BoardWidth), JigsawObj->PictureRect().width())
            << "the whole picture again";
        form->BackBtnClick();
    }
}
