/*
 * Fills the pairing table row by row, and the order of the calls becomes the order of the search.
 */
#include "data/Merge_Config.h"

namespace {

// The ID goes in both as key and as field, so the two agree. Add refuses a key already present and
// its result is dropped here, so every ID must be new.
void AddRow(Merge_Config::Map& rows, const char* id, const char* man, const char* women, const char* baby) {
    rows.Add(id, Merge_ConfigData{id, man, women, baby});
}

}  // namespace

void Merge_Config::Build(Map& rows) {
    //            ID    ManID WomenID BabyID
    AddRow(rows, "1", "1", "2", "13");
    AddRow(rows, "2", "1", "4", "12");
    AddRow(rows, "3", "3", "2", "12");
    AddRow(rows, "4", "3", "4", "11");
    AddRow(rows, "5", "2", "9", "14");
    AddRow(rows, "6", "2", "8", "15");
    AddRow(rows, "7", "1", "10", "16");
    AddRow(rows, "8", "7", "9", "17");
    AddRow(rows, "9", "7", "8", "18");
    AddRow(rows, "10", "9", "10", "19");
    AddRow(rows, "11", "8", "10", "20");
    // Different pairs may share a baby: 1 with 7 and 3 with 7 both give 22.
    AddRow(rows, "12", "1", "7", "22");
    AddRow(rows, "13", "3", "7", "22");
    AddRow(rows, "14", "3", "10", "21");
    AddRow(rows, "15", "4", "8", "23");
    AddRow(rows, "16", "4", "9", "24");
    AddRow(rows, "17", "1", "5", "25");
    AddRow(rows, "18", "4", "5", "25");
    AddRow(rows, "19", "26", "27", "29");
    AddRow(rows, "20", "28", "7", "30");
    AddRow(rows, "", "3", "5", "25");  // this row's key really is the empty text
}
