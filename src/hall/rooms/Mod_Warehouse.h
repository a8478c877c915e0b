// The warehouse page, the synthesis recipes and the synthesis exchange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class clsOperXML;

// Draws warehouse page `page` (lowered to the last page) and the reclaim page.
void ShowRoomGoodsList(int16_t page);
// Warehouse buttons: 1 hides, 2 pages back, 3 pages on.
void RoomProp_ButtonClick(int16_t index);
// Loads synthesize.xml from the ini folder into SynthesizeTable.
void GetSynthesizeInfo();
// Fills SynthesizeTable from a loaded recipe document; false without "tinfo".
bool ReadSynthesizeRecipes(const clsOperXML& xml);
// Asks the server to carry out a recipe (19/10/15).
void SendSynthesize(int64_t recipeId, int16_t count);
// Reply 19/10/15: the result in the warehouse banner.
void SynthesizeGoods(std::vector<std::string>& fields);
