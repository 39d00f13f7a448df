/*
 * Checks that labels carrying a LocalText follow the profile language, and that a tapped
 * LanGridView cell hands its language id to LanGridView::selectLan. By the end of its first frame
 * a label is in DEF::localDic; from then on DEF::resetLocal reads StoreManager::actorInfo.lan and
 * rewrites it. So a test builds its labels, runs a frame, and only then changes the language.
 * Table, profile, dictionary and callback are static, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "core/DEF.h"
#include "ui/LocalText.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

// Three header rows (names, types, key mark) precede the data. Language ids differ from the column
// order at the start: 1 is en, 2 is zh. The empty fr cell in row 1005 exercises the fallback for
// language 10.
const char* kLocal =
    "id\tzh\ten\tzh_ft\tja\tru\tsp\tpt\tde\tit\tfr\ttk\n"
    "int\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\tstring\n"
    "key\t\t\t\t\t\t\t\t\t\t\t\n"
    "1\tZH\tEnglish\tZHFT\tJA\tRU\tSP\tPT\tDE\tIT\tFR\tTK\n"
    "1005\t音效\tSound\t音效\tJA\tЗвук\tSonido\tSom\tSound\tSuoni\t\tSes\n";

class LocalText_ : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DataTableManager::reset();
    DataTableManager::localTable = DataTableManager::parseTable<ModelLocal>(kLocal, "local.txt");
    StoreManager::actorInfo = ActorInfo{};
    StoreManager::actorInfo.lan = 1;
    DEF::localDic.clear();
    LanGridView::selectLan = nullptr;
  }
  void TearDown() override {
    DEF::localDic.clear();
    LanGridView::selectLan = nullptr;
    DataTableManager::reset();
    StoreManager::actorInfo = ActorInfo{};
    EngineTest::TearDown();
  }
  /// A node with a label showing `text` and a LocalText of `id`.
  eng::Label* labelled(int id, const char* text) {
    eng::Node* n = world->createNode("Label" + std::to_string(id));
    auto* label = n->addComponent<eng::Label>();
    label->text = text;
    // The id is set after the component is added, so LocalText has to read it later; tests run a
    // frame before expecting text.
    n->addComponent<LocalText>()->id = id;
    return label;
  }
};

TEST_F(LocalText_, StartShowsTheTextAndALanguageChangeRelabelsIt) {
  eng::Label* sound = labelled(1005, "placeholder");
  eng::Label* missing = labelled(4242, "kept as laid out");
  frames(1);
  EXPECT_EQ(sound->text, "Sound");
  EXPECT_EQ(missing->text, "kept as laid out");  // no row: getLL leaves the label alone
  EXPECT_EQ(DEF::localDic.size(), 2u);

  struct Case {
    int lan;
    const char* text;
  };
  // The order matters: language 10 follows Russian, so a label skipped for its empty cell would
  // still show the Russian word instead of falling back to English.
  const Case cases[] = {{2, "音效"}, {5, "Звук"}, {10, "Sound"} /* empty fr cell */, {0, "Sound"}, {1, "Sound"}};
  for (const auto& c : cases) {
    StoreManager::actorInfo.lan = c.lan;
    DEF::resetLocal();
    EXPECT_EQ(sound->text, c.text) << "lan " << c.lan;
    EXPECT_EQ(missing->text, "kept as laid out");
  }
}

TEST_F(LocalText_, ResetLocalSkipsLabelsWhoseObjectIsGone) {
  eng::Label* kept = labelled(1005, "");
  eng::Label* gone = labelled(1005, "");
  frames(1);
  world->destroy(gone->node());
  frames(1);
  StoreManager::actorInfo.lan = 2;
  DEF::resetLocal();  // must not touch the destroyed label
  EXPECT_EQ(kept->text, "音效");
  EXPECT_EQ(DEF::localDic.size(), 2u);  // entries are never removed, only skipped
}

TEST_F(LocalText_, LanguageCellShowsItsNameAndReportsItsIdWhenTapped) {
  eng::Node* cell = world->createNode("Cell");
  auto* label = cell->addComponent<eng::Label>();
  auto* view = cell->addComponent<LanGridView>();
  view->name = label;
  view->setItem(8, "Deutsch");
  EXPECT_EQ(view->id, 8);
  EXPECT_EQ(label->text, "Deutsch");

  view->onClick();  // no menu has installed its choice: nothing happens
  static int chosen = 0;
  LanGridView::selectLan = [](int lanId) { chosen = lanId; };
  view->onClick();
  EXPECT_EQ(chosen, 8);
}

TEST_F(LocalText_, FromATemplateTheLabelIsFilledAndATapOnTheCellChoosesItsLanguage) {
  eng::Node* root = world->instantiate("Prefabs/Test/local_text");
  ASSERT_NE(root, nullptr);
  frames(1);
  auto* title = world->find("LanguageList/Title")->getComponent<eng::Label>();
  EXPECT_EQ(title->text, "Sound");
  static int chosen = 0;
  LanGridView::selectLan = [](int lanId) { chosen = lanId; };
  eng::Node* cell = world->find("LanguageList/Cell");
  // The fixture does not fill localSuportDic, so without an entry for 2 the literal is used, which
  // equals the zh cell of row 1.
  cell->getComponent<LanGridView>()->setItem(2, DEF::localSuportDic.count(2) ? DEF::localSuportDic[2] : "ZH");
  EXPECT_EQ(world->find("LanguageList/Cell/Name")->getComponent<eng::Label>()->text, "ZH");
  // The press reaches the callback through the cell, but the callback only records the id; the
  // test itself stores it in the profile and relabels.
  cell->getComponent<eng::Button>()->press();
  EXPECT_EQ(chosen, 2);
  StoreManager::actorInfo.lan = chosen;
  DEF::resetLocal();
  EXPECT_EQ(title->text, "音效");
}

}  // namespace
