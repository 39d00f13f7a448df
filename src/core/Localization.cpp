// Localization: text lookup by id in the profile's language, the language
// chosen from the device on a first start, and the refresh of fixed labels.
#include "core/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "combat/SceneMap.h"
#include "ui/LocalText.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "profile/StoreManager.h"
#include "tables/DataTableManager.h"

namespace {

constexpr int kFirstLanguage = 1;   // en
constexpr int kLastLanguage = 11;   // tk
constexpr int kEnglish = 1;
constexpr int kLanguageNamesRow = 1;  // local row 1: each language's own name

std::string gDeviceLanguage;

struct DeviceLanguage {
  const char* code;  // ISO 639-1 language code of the device
  int lan;
};
// Device language → interface language. Every language not listed gets
// English; a German device gets English too, while Dutch maps to column `de`.
constexpr DeviceLanguage kDeviceLanguages[] = {
    {"zh", 2}, {"ja", 4}, {"ru", 5}, {"es", 6}, {"pt", 7}, {"nl", 8}, {"it", 9}, {"fr", 10}, {"tr", 11},
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

namespace Localization {

std::string replacePlaceholder(const std::string& text, const std::string& value) {
  std::string out;
  out.reserve(text.size() + value.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(PLACEHOLDER, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos).append(value);
    pos = hit + PLACEHOLDER.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

void setDeviceLanguage(std::string code) { gDeviceLanguage = std::move(code); }

std::string deviceLanguage() {
  if (!gDeviceLanguage.empty()) return gDeviceLanguage;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}

int languageIdFor(std::string_view code) {
  // "zh_TW.UTF-8@x" → language "zh", region or script "tw".
  std::string c = lower(code.substr(0, code.find_first_of(".@")));
  size_t sep = c.find_first_of("_-");
  std::string language = c.substr(0, sep);
  std::string rest = sep == std::string::npos ? "" : c.substr(sep + 1);
  if (language == "zh") {
    // Traditional script: written as a script tag, or implied by the region.
    for (const char* t : {"hant", "tw", "hk", "mo"})
      if (rest == t || rest.rfind(std::string(t) + "_", 0) == 0 || rest.rfind(std::string(t) + "-", 0) == 0)
        return 3;
    return 2;
  }
  for (const auto& d : kDeviceLanguages)
    if (language == d.code) return d.lan;
  return kEnglish;
}

}  // namespace Localization

std::string DEF::getLLStr(int id) {
  const auto& table = DataTableManager::localTable;
  if (!table.loaded()) return STR_EMPTY;
  const ModelLocal* row = table.find(id);
  if (!row) return STR_EMPTY;
  const std::string_view text = row->text(StoreManager::actorInfo.lan);
  return std::string(text.empty() ? row->en : text);
}

void DEF::setLanguage() {
  const ModelLocal* names = DataTableManager::localTable.find(kLanguageNamesRow);
  for (int lan = kFirstLanguage; lan <= kLastLanguage; ++lan)
    localSuportDic[lan] = names ? names->text(lan) : STR_EMPTY;
  ActorInfo& info = StoreManager::actorInfo;
  if (info.lan != 0) return;  // a stored choice always wins
  info.lan = kEnglish;
  std::string device = Localization::deviceLanguage();
  info.lan = Localization::languageIdFor(device);
  eng::log("LOCAL", "device language '", device, "' -> language ", info.lan);
}

void DEF::getLL(eng::Label* t, int id) {
  if (!t) return;
  std::string text = getLLStr(id);
  if (!text.empty()) t->text = std::move(text);
}

void DEF::regLocal(long long key, LocalText* t) { localDic[key] = t; }

void DEF::resetLocal() {
  for (auto& [key, ref] : localDic)
    if (LocalText* t = ref.get()) t->reset();
  if (SceneMap::inst) SceneMap::inst->resetNpcName();
}

template std::string DEF::getLLStr<int>(int, const int&);
template std::string DEF::getLLStr<long long>(int, const long long&);
template std::string DEF::getLLStr<float>(int, const float&);
template std::string DEF::getLLStr<double>(int, const double&);
template std::string DEF::getLLStr<std::string>(int, const std::string&);
