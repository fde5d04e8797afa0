/*
 * Builds the level rows in code, turning each written pass count into a number on the way. Build
 * runs once, when ConfigTable first needs the rows, and the order of its calls becomes the table
 * order.
 */
#include "data/Level_Config.h"

#include <charconv>

namespace {

// The table's pass counts are written as decimal texts; a text that is not a
// number would count as 0.
int ParseTarget(std::string_view text) {
    // from_chars leaves this at 0 when the text does not start with a number or the number
    // overflows; it stops at the first other character, so "2x" reads as 2.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void AddRow(Level_Config::Map& rows, const char* id, const char* level, const char* target, const char* bg) {
    rows.Add(id, Level_ConfigData{id, level, ParseTarget(target), bg});
}

}  // namespace

void Level_Config::Build(Map& rows) {
    //            ID    Level  Target PrefabBG
    AddRow(rows, "1", "001", "1", "bg3");
    AddRow(rows, "2", "002", "1", "bg3");
    AddRow(rows, "3", "003", "1", "bg3");
    AddRow(rows, "4", "004", "1", "bg3");
    AddRow(rows, "5", "005", "1", "bg3");
    AddRow(rows, "6", "006", "1", "bg3");
    AddRow(rows, "7", "007", "1", "bg3");
    AddRow(rows, "8", "008", "1", "bg3");
    AddRow(rows, "9", "009", "1", "bg3");
    // Levels 10 and 15 need two pairs; the others need one.
    AddRow(rows, "10", "010", "2", "bg3");
    AddRow(rows, "11", "011", "1", "bg3");
    AddRow(rows, "12", "012", "1", "bg3");
    AddRow(rows, "13", "013", "1", "bg3");
    AddRow(rows, "14", "014", "1", "bg2");
    AddRow(rows, "15", "015", "2", "bg2");
    AddRow(rows, "16", "016", "1", "bg2");
    AddRow(rows, "17", "017", "1", "bg2");
    AddRow(rows, "18", "018", "1", "bg2");
    AddRow(rows, "19", "019", "1", "bg2");
    AddRow(rows, "20", "020", "1", "bg2");
    AddRow(rows, "21", "021", "1", "bg2");
    AddRow(rows, "22", "022", "1", "bg2");
    AddRow(rows, "23", "023", "1", "bg2");
    AddRow(rows, "24", "024", "1", "bg2");
    AddRow(rows, "25", "025", "1", "bg2");
}
