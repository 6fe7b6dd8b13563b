// The manual's sections on the aliases, the table-data page and the SQL
// editor against the window: every caption they name in bold is one the
// window or the alias dialog shows, and a picture of the two pages' sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>

#include "WindowFixture.h"
#include "window/IBDB_Frm.h"
#include "window/vxDbInfDlg.h"

namespace qor {
namespace {

class Manual : public testutil::WindowTest {
 protected:
  static std::string ManualText() {
    std::ifstream in(std::string(SORVANE_EXAMPLES) + "/../docs/manual.html", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // From the heading to the next one.
  static std::string Section(const std::string& aText, const std::string& aHeading) {
    const std::size_t from = aText.find("<h2>" + aHeading + "</h2>");
    if (from == std::string::npos) return {};
    const std::size_t to = aText.find("<h2>", from + 4);
    return aText.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }
  // The captions a user reads on a window's controls, tabs, menus and
  // commands, without their accelerator marks, colons and arrows.
  static void Captions(QWidget& aWindow, std::set<QString>& aCaptions) {
    auto add = [&](QString aText) {
      aText.remove('&');
      aText = aText.trimmed();
      if (aText.endsWith("->")) aText.chop(2);
      if (aText.endsWith(':')) aText.chop(1);
      aCaptions.insert(aText.trimmed());
    };
    for (QLabel* l : aWindow.findChildren<QLabel*>()) add(l->text());
    for (QAbstractButton* b : aWindow.findChildren<QAbstractButton*>()) add(b->text());
    for (QGroupBox* g : aWindow.findChildren<QGroupBox*>()) add(g->title());
    for (QAction* a : aWindow.findChildren<QAction*>()) add(a->text());
    for (QMenu* m : aWindow.findChildren<QMenu*>()) add(m->title());
    for (QTabWidget* t : aWindow.findChildren<QTabWidget*>())
      for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
  }
};

TEST_F(Manual, ItsAliasTableDataAndSqlEditorSectionsNameTheWindowsOwnCaptions) {
  const std::string text = ManualText();
  ASSERT_FALSE(text.empty());
  TIBDBForm form(*store, *config);
  TDbInfDlg dialog(nullptr);
  std::set<QString> captions;
  Captions(form, captions);
  Captions(dialog, captions);
  for (const char* heading : {"Databases and aliases", "Table data", "SQL editor"}) {
    SCOPED_TRACE(heading);
    const QString section = QString::fromStdString(Section(text, heading));
    ASSERT_FALSE(section.isEmpty());
    const QRegularExpression bold("<b>([^<]+)</b>");
    int named = 0;
    for (auto m = bold.globalMatch(section); m.hasNext();) {
      QString caption = m.next().captured(1);
      caption.replace("&gt;", ">").replace("&amp;", "&");
      // A menu and its command: each is a caption of its own.
      // A command may be named by its first words ("Execute script" for
      // "Execute script: Update target database").
      for (const QString& part : caption.split(" > ")) {
        const QString p = part.trimmed();
        const bool found = std::any_of(captions.begin(), captions.end(), [&](const QString& c) {
          return c == p || c.startsWith(p + ' ') || c.startsWith(p + ':');
        });
        EXPECT_TRUE(found) << "not in the window: " << p.toStdString();
        ++named;
      }
    }
    EXPECT_GT(named, 3);
  }
  // What the sections promise that the reader must find.
  const std::string data = Section(text, "Table data"), editor = Section(text, "SQL editor");
  for (const char* said : {"Update immediately", "defaults to No", "Result.SQL", "Key fields", "primary key",
                           "connects to it in the background"})
    EXPECT_NE(data.find(said), std::string::npos) << said;
  for (const char* said : {"Connect", "F9", "history", "Results"})
    EXPECT_NE(editor.find(said), std::string::npos) << said;

  // The two sections as a reader sees them.
  QTextBrowser page;
  page.setHtml(QString::fromStdString("<html><body>" + data + editor + "</body></html>"));
  page.resize(820, 560);
  testutil::SaveScreenshot(page, "manual-table-data-and-sql-editor");
}

}  // namespace
}  // namespace qor
