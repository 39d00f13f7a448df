COLUMNS = [("id", "int")] + [(c, "text") for c in ["zh", "en", "zh_ft", "ja", "ru", "sp", "pt", "de", "it", "fr", "tk"]]
def rows():
    return [{"id": 1, "zh": "简体中文", "en": "English", "zh_ft": "繁體中文", "ja": "日本語", "ru": "Русский", "sp": "Español", "pt": "Português", "de": "Deutsch", "it": "Italiano", "fr": "Français", "tk": "Türkçe"}]
