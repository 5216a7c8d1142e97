#include <gtest/gtest.h>

#include "app/settings_dialog.h"
#include "state/viewer_state.h"

namespace {

using namespace telvarin;

TEST(SettingsDialog, TakesOverOnAccept) {
    ViewerState s;
    s.browser.ignoredExtensions = {".MP3", ".DAT"};
    ConfigValues v = ConfigValuesFrom(s);
    EXPECT_EQ(v.ignoredLines, ".MP3\n.DAT");
    EXPECT_EQ(v.shrinkToMySize, "640");
    v.ignoredLines = ".MP3\n\n.my ext\n";
    v.shrinkToMySize = "abc";
    v.joinFolder1 = "/fotos";
    v.bookMarks = "\r\n  /f/a.jpg\r\n\r\n/f/b.jpg\r\n\r\n";
    v.smartOrder = true;
    EXPECT_EQ(v.language, 0) << "the desktop's language by default";
    v.language = 2;
    EXPECT_FALSE(v.keepZoom);
    v.keepZoom = true;
    EXPECT_TRUE(v.useTrash) << "deleting to the trash by default";
    v.useTrash = false;
    EXPECT_EQ(v.slideSeconds, 4);
    v.slideSeconds = 0;
    EXPECT_TRUE(v.orientByExif);
    EXPECT_TRUE(v.colourManagement);
    v.colourManagement = false;
    ApplyConfigValues(v, s);
    EXPECT_EQ(s.shell.languageSetting, 2);
    EXPECT_TRUE(s.view.keepZoom);
    EXPECT_FALSE(s.files.useTrash);
    EXPECT_EQ(s.browser.slideSeconds, 1) << "kept within its bounds";
    EXPECT_EQ(s.browser.ignoredExtensions, QStringList({".MP3", "", ".my ext"}))
        << "a blank line between entries is an empty entry; a line with a blank one entry";
    EXPECT_EQ(s.files.shrinkToMySize, 640) << "not an integer";
    EXPECT_EQ(s.browser.joinFolder1, "/fotos/");
    EXPECT_EQ(s.browser.bookMarksList, "/f/a.jpg\r\n\r\n/f/b.jpg") << "trimmed at both ends only";
    EXPECT_TRUE(s.browser.smartOrder);
    EXPECT_TRUE(s.view.orientByExif);
    EXPECT_FALSE(s.view.colourManagement);
}

TEST(SettingsDialog, ScatterReadout) {
    const QLocale en(QLocale::English, QLocale::UnitedStates), c(QLocale::C);
    EXPECT_EQ(DeviationText(146.65L, en), "146.65");
    EXPECT_EQ(DeviationText(1300.0L, en), "1,300.00");
    EXPECT_EQ(DeviationText(1300.0L, c), "1,300.00") << "thousands grouped even where the locale omits them";
    EXPECT_EQ(DeviationText(1300.0L, QLocale(QLocale::Spanish, QLocale::Spain)), "1300,00")
        << "Spanish groups only from five digits on";
    EXPECT_EQ(OrderVerdict(false), "=> Orden Numérico");
    EXPECT_EQ(OrderVerdict(true), "=> Orden Alfabético");
}

TEST(SettingsDialog, GreyBars) {
    const auto coarse = GreyScaleBars(464, 102, 11);
    ASSERT_EQ(coarse.size(), 11u);
    QList<int> greys;
    for (const auto& b : coarse) greys << b.grey;
    EXPECT_EQ(greys, QList<int>({0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
    EXPECT_EQ(coarse.front().rect, QRect(0, 0, 42, 102));
    EXPECT_EQ(coarse.back().rect, QRect(421, 0, 42, 102)) << "the step 421818 / 10000 truncated at both edges";
    const auto fine = GreyScaleBars(464, 24, 33);
    EXPECT_EQ(fine[1].grey, 7);
    EXPECT_EQ(fine[31].grey, 247);
    EXPECT_EQ(fine[32].grey, 255);
}

TEST(SettingsDialog, HelpText) {
    const QStringList lines = HelpText().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.size(), 38) << "the 36 lines of the original help and two for Delete and F4";
    EXPECT_EQ(lines.first(), "RESUMEN DE COMANDOS:");
    EXPECT_EQ(lines[11], "Supr: Envía el archivo a la Papelera (Shift+Supr: lo borra definitivamente)");
    EXPECT_EQ(lines[17], "F4: Presentación de Imágenes (cualquier tecla o click la termina)");
    EXPECT_EQ(lines[28], "Alt+S: Achicar la imagen a lo que esté definido en la sección de \"Varios\"");
    EXPECT_FALSE(HelpText().endsWith("\r\n"));
}

} // namespace
