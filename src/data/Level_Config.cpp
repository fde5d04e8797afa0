#include "data/Level_Config.h"

#include <charconv>

namespace {

// The table's pass counts are written as decimal texts; a text that is not a
// number would count as 0.
int ParseTarget(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void AddRow(Level_Config::Map& rows, const char* id, const char* level, const char* target, const char* bg) {
    rows.Add(id, Level_ConfigData{id, level, ParseTarget(target), bg});
}

}  // namespace

void Level_Config::Load() {
    if (mLoaded) return;
    mLoaded = true;
    mDatas.clear();
    //            ID    Level  Target PrefabBG
    AddRow(mDatas, "1", "001", "1", "bg3");
    AddRow(mDatas, "2", "002", "1", "bg3");
    AddRow(mDatas, "3", "003", "1", "bg3");
    AddRow(mDatas, "4", "004", "1", "bg3");
    AddRow(mDatas, "5", "005", "1", "bg3");
    AddRow(mDatas, "6", "006", "1", "bg3");
    AddRow(mDatas, "7", "007", "1", "bg3");
    AddRow(mDatas, "8", "008", "1", "bg3");
    AddRow(mDatas, "9", "009", "1", "bg3");
    AddRow(mDatas, "10", "010", "2", "bg3");
    AddRow(mDatas, "11", "011", "1", "bg3");
    AddRow(mDatas, "12", "012", "1", "bg3");
    AddRow(mDatas, "13", "013", "1", "bg3");
    AddRow(mDatas, "14", "014", "1", "bg2");
    AddRow(mDatas, "15", "015", "2", "bg2");
    AddRow(mDatas, "16", "016", "1", "bg2");
    AddRow(mDatas, "17", "017", "1", "bg2");
    AddRow(mDatas, "18", "018", "1", "bg2");
    AddRow(mDatas, "19", "019", "1", "bg2");
    AddRow(mDatas, "20", "020", "1", "bg2");
    AddRow(mDatas, "21", "021", "1", "bg2");
    AddRow(mDatas, "22", "022", "1", "bg2");
    AddRow(mDatas, "23", "023", "1", "bg2");
    AddRow(mDatas, "24", "024", "1", "bg2");
    AddRow(mDatas, "25", "025", "1", "bg2");
}

const Level_ConfigData* Level_Config::Get(std::string_view id) {
    Load();
    return mDatas.Find(id);
}

const Level_Config::Map& Level_Config::GetAll() {
    Load();
    return mDatas;
}

void Level_Config::ResetForTests() {
    mDatas.clear();
    mLoaded = false;
}
