#include "data/Person_Config.h"

namespace {

void AddRow(Person_Config::Map& rows, const char* id, const char* prefab, const char* icon) {
    rows.Add(id, Person_ConfigData{id, prefab, icon});
}

}  // namespace

void Person_Config::Load() {
    if (mLoaded) return;
    mLoaded = true;
    mDatas.clear();
    // Adults (no icon): 1 to 10, and 26 to 28 below.
    AddRow(mDatas, "1", "White_m", "");
    AddRow(mDatas, "2", "White_w", "");
    AddRow(mDatas, "3", "Black_m", "");
    AddRow(mDatas, "4", "Black_w", "");
    AddRow(mDatas, "5", "Blue", "");
    AddRow(mDatas, "6", "Pink", "");
    AddRow(mDatas, "7", "Cow", "");
    AddRow(mDatas, "8", "Horse", "");
    AddRow(mDatas, "9", "Pig", "");
    AddRow(mDatas, "10", "Sheep", "");
    // Babies: 11 to 25, then 29 and 30.
    AddRow(mDatas, "11", "Black_b", "blackbaby");
    AddRow(mDatas, "12", "Brown_bd", "brownbaby");
    AddRow(mDatas, "13", "White_b", "white");
    AddRow(mDatas, "14", "Pig_b", "pigmanbaby");
    AddRow(mDatas, "15", "Centaur_b", "Centaur");
    AddRow(mDatas, "16", "Sheep-bd1", "faunbaby");
    AddRow(mDatas, "17", "PigCow", "pigcowbaby");
    AddRow(mDatas, "18", "Horse_cow", "housecow");
    AddRow(mDatas, "19", "Pig_sheep", "sheeppig");
    AddRow(mDatas, "20", "Sheep_horse", "housesheep");
    AddRow(mDatas, "21", "bsb_bd", "blacksheep");
    AddRow(mDatas, "22", "cow_bd", "halfmanbull");
    AddRow(mDatas, "23", "bh_db", "Centaurbaby");
    AddRow(mDatas, "24", "bp_bd", "blackpigbaby");
    AddRow(mDatas, "25", "poppy_bbd", "poppybaby");
    // Adults again.
    AddRow(mDatas, "26", "Orc_bd1", "");
    AddRow(mDatas, "27", "Orc_wbd", "");
    AddRow(mDatas, "28", "bd_d", "");
    // Babies again.
    AddRow(mDatas, "29", "orc_bd", "Orcsbaby");
    AddRow(mDatas, "30", "bd_cd", "cowdog");
}

const Person_ConfigData* Person_Config::Get(std::string_view id) {
    Load();
    return mDatas.Find(id);
}

const Person_Config::Map& Person_Config::GetAll() {
    Load();
    return mDatas;
}

void Person_Config::ResetForTests() {
    mDatas.clear();
    mLoaded = false;
}
