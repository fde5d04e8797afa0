/*
 * Fills the character table whose IDs the pairing table uses for parents and babies. An ID changed
 * here has to change there too, since the two are linked only by equal text.
 */
#include "data/Person_Config.h"

namespace {

// The ID is stored as key and as field from one argument, so a row found by key carries that same
// ID.
void AddRow(Person_Config::Map& rows, const char* id, const char* prefab, const char* icon) {
    rows.Add(id, Person_ConfigData{id, prefab, icon});
}

}  // namespace

void Person_Config::Build(Map& rows) {
    // Adults (no icon): 1 to 10, and 26 to 28 below.
    AddRow(rows, "1", "White_m", "");
    AddRow(rows, "2", "White_w", "");
    AddRow(rows, "3", "Black_m", "");
    AddRow(rows, "4", "Black_w", "");
    AddRow(rows, "5", "Blue", "");
    AddRow(rows, "6", "Pink", "");
    AddRow(rows, "7", "Cow", "");
    AddRow(rows, "8", "Horse", "");
    AddRow(rows, "9", "Pig", "");
    AddRow(rows, "10", "Sheep", "");
    // Babies: 11 to 25, then 29 and 30.
    AddRow(rows, "11", "Black_b", "blackbaby");
    AddRow(rows, "12", "Brown_bd", "brownbaby");
    AddRow(rows, "13", "White_b", "white");
    AddRow(rows, "14", "Pig_b", "pigmanbaby");
    AddRow(rows, "15", "Centaur_b", "Centaur");
    // Names are used letter for letter: this row is loaded as "Prefab/Sheep-bd1", hyphen included,
    // so respelling one means renaming the resource.
    AddRow(rows, "16", "Sheep-bd1", "faunbaby");
    AddRow(rows, "17", "PigCow", "pigcowbaby");
    AddRow(rows, "18", "Horse_cow", "housecow");
    AddRow(rows, "19", "Pig_sheep", "sheeppig");
    AddRow(rows, "20", "Sheep_horse", "housesheep");
    AddRow(rows, "21", "bsb_bd", "blacksheep");
    AddRow(rows, "22", "cow_bd", "halfmanbull");
    AddRow(rows, "23", "bh_db", "Centaurbaby");
    AddRow(rows, "24", "bp_bd", "blackpigbaby");
    AddRow(rows, "25", "poppy_bbd", "poppybaby");
    // Adults again.
    AddRow(rows, "26", "Orc_bd1", "");
    AddRow(rows, "27", "Orc_wbd", "");
    AddRow(rows, "28", "bd_d", "");
    // Babies again.
    AddRow(rows, "29", "orc_bd", "Orcsbaby");
    AddRow(rows, "30", "bd_cd", "cowdog");
}
