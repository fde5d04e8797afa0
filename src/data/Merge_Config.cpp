#include "data/Merge_Config.h"

namespace {

void AddRow(Merge_Config::Map& rows, const char* id, const char* man, const char* women, const char* baby) {
    rows.Add(id, Merge_ConfigData{id, man, women, baby});
}

}  // namespace

void Merge_Config::Load() {
    if (mLoaded) return;
    mLoaded = true;
    mDatas.clear();
    //            ID    ManID WomenID BabyID
    AddRow(mDatas, "1", "1", "2", "13");
    AddRow(mDatas, "2", "1", "4", "12");
    AddRow(mDatas, "3", "3", "2", "12");
    AddRow(mDatas, "4", "3", "4", "11");
    AddRow(mDatas, "5", "2", "9", "14");
    AddRow(mDatas, "6", "2", "8", "15");
    AddRow(mDatas, "7", "1", "10", "16");
    AddRow(mDatas, "8", "7", "9", "17");
    AddRow(mDatas, "9", "7", "8", "18");
    AddRow(mDatas, "10", "9", "10", "19");
    AddRow(mDatas, "11", "8", "10", "20");
    AddRow(mDatas, "12", "1", "7", "22");
    AddRow(mDatas, "13", "3", "7", "22");
    AddRow(mDatas, "14", "3", "10", "21");
    AddRow(mDatas, "15", "4", "8", "23");
    AddRow(mDatas, "16", "4", "9", "24");
    AddRow(mDatas, "17", "1", "5", "25");
    AddRow(mDatas, "18", "4", "5", "25");
    AddRow(mDatas, "19", "26", "27", "29");
    AddRow(mDatas, "20", "28", "7", "30");
    AddRow(mDatas, "", "3", "5", "25");  // this row's key really is the empty text
}

const Merge_ConfigData* Merge_Config::Get(std::string_view id) {
    Load();
    return mDatas.Find(id);
}

const Merge_Config::Map& Merge_Config::GetAll() {
    Load();
    return mDatas;
}

void Merge_Config::ResetForTests() {
    mDatas.clear();
    mLoaded = false;
}
