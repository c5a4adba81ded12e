// Save in play with another choice of fun pieces cuts the jigsaw again.
#include "PlayingFormFixture.h"

#include "app/dialogs/OptionsDlg.h"
#include "engine/CustPiece.h"
#include "engine/Piece.h"

#include <algorithm>
#include <vector>

#include <QPushButton>

namespace {

// The sizes of every piece, which fun pieces change.
std::vector<std::pair<int32_t, int32_t>> pieceSizes()
{
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const auto& tray : JigsawObj->Trays)
        for (const TFormPiece* piece : tray->Pieces)
            sizes.emplace_back(piece->Width, piece->Height);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

TEST_F(PlayingFormTest, SaveInPlayCutsTheJigsawAgainWithTheChosenFunPieces)
{
    CreateStartupForms(form.get());
    openJigsaw();
    ASSERT_TRUE(OptionsDlg);
    ASSERT_TRUE(JigsawObj->IsPlaying());
    JigHeader.FunAmount = 10;
    const auto save = [] { OptionsDlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); };

    OptionsDlg->show();
    OptionsDlg->SelectAllClick();
    save();
    EXPECT_TRUE(OptionsDlg->RecutFailure.isEmpty()) << OptionsDlg->RecutFailure.toStdString();
    const auto withFun = pieceSizes();

    OptionsDlg->show();
    OptionsDlg->SelectNoneClick();
    save();
    EXPECT_TRUE(OptionsDlg->RecutFailure.isEmpty()) << OptionsDlg->RecutFailure.toStdString();
    EXPECT_TRUE(JigsawObj->IsPlaying());
    EXPECT_TRUE(Templates.List.empty());
    const auto plain = pieceSizes();
    EXPECT_EQ(plain.size(), withFun.size());
    EXPECT_NE(plain, withFun);

    // Cancel keeps the templates switched off and cuts nothing again.
    OptionsDlg->show();
    OptionsDlg->SelectAllClick();
    OptionsDlg->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    EXPECT_TRUE(Templates.List.empty());
    EXPECT_EQ(pieceSizes(), plain);
}

} // namespace
