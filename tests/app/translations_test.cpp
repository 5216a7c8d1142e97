// The program's texts: the Spanish ones stay exactly as they were (they are
// the source texts of the English catalogue), and with the English catalogue
// and Qt's own catalogues installed the forms, the menus and the toolkit's
// standard buttons speak the chosen language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTranslator>
#include <QXmlStreamReader>

#include "app/frm_config.h"
#include "app/menus.h"
#include "app/settings_dialog.h"

namespace telvarin {
namespace {

const QString kCatalogue = QStringLiteral(TELVARIN_TEST_DATA "/../../translations/telvarin_en.ts");
const QString kBuiltCatalogue = QStringLiteral(TELVARIN_BINARY_DIR "/src/app/translations/telvarin_en.qm");

// Every <source> of a Qt Linguist file, a carriage return read back from
// its <byte value="xd"/> element.
QSet<QString> sourceTexts(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&f);
    QSet<QString> texts;
    QString current;
    bool inSource = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"source") {
            inSource = true;
            current.clear();
        } else if (inSource && xml.isStartElement() && xml.name() == u"byte") {
            // The byte as Linguist writes it: "xd" for a carriage return.
            QStringView byte = xml.attributes().value(QStringLiteral("value"));
            if (byte.startsWith(u'x')) byte = byte.mid(1);
            current += QChar(byte.toUInt(nullptr, 16));
        } else if (inSource && xml.isCharacters()) {
            current += xml.text();
        } else if (xml.isEndElement() && xml.name() == u"source") {
            inSource = false;
            texts.insert(current);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

QString unescapeLine(const QString& line) {
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const QChar n = line[++i];
        out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

TEST(SpanishTexts, EveryTextOfBeforeIsStillASourceText) {
    QFile f(QStringLiteral(TELVARIN_TEST_DATA "/i18n/spanish_texts.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QSet<QString> sources = sourceTexts(kCatalogue);
    int checked = 0;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        if (raw.isEmpty() || raw.startsWith('#')) continue;
        const QString text = unescapeLine(QString::fromUtf8(raw));
        EXPECT_TRUE(sources.contains(text)) << "changed or gone: " << text.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 150);  // the file was read, not skipped
}

// Installs a catalogue for the life of the object.
class Installed {
public:
    explicit Installed(const QString& file) { ok_ = t_.load(file) && QCoreApplication::installTranslator(&t_); }
    ~Installed() { QCoreApplication::removeTranslator(&t_); }
    bool ok() const { return ok_; }

private:
    QTranslator t_;
    bool ok_ = false;
};

TEST(EnglishCatalogue, FormsMenusAndRulesSpeakEnglish) {
    {
        // Without a catalogue: the program's own texts.
        TFrmConfig spanish(QString{});
        EXPECT_EQ(spanish.Tabs->tabText(0), QStringLiteral("Archivos"));
        EXPECT_EQ(MenuCaption(MenuItems().front()), QStringLiteral("Configuraciones..."));
    }
    Installed english(kBuiltCatalogue);
    ASSERT_TRUE(english.ok()) << kBuiltCatalogue.toStdString();
    TFrmConfig dialog(QString{});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(dialog.Tabs->tabText(0), QStringLiteral("Files"));
    EXPECT_EQ(dialog.btnAceptar->text(), QStringLiteral("&OK"));
    EXPECT_EQ(MenuCaption(MenuItems().front()), QStringLiteral("Settings..."));
    EXPECT_EQ(OrderVerdict(true), QStringLiteral("=> Alphabetical order"));
    EXPECT_TRUE(HelpText().startsWith(QStringLiteral("COMMAND SUMMARY:\r\n\r\nEsc: ")));
}

TEST(ToolkitCatalogue, StandardButtonsFollowTheLanguage) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    Installed qtSpanish(folder + QStringLiteral("/qtbase_es.qm"));
    ASSERT_TRUE(qtSpanish.ok()) << "qt6-translations-l10n is not installed";
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sí"));
}

} // namespace
} // namespace telvarin
