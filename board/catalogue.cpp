/*
 * Maps a catalogue index to an object name and template path, and a level number to how many kinds
 * its board gets. The name list and the folder ranges are tied only by position, so inserting or
 * removing a name shifts the ones after it and needs matching edits to the range starts and to
 * kLastIndex. Nothing is kept between calls except the name list.
 */
#include "board/catalogue.h"

#include <algorithm>

namespace catalogue {

namespace {
// A range ends just before the next entry's first index, and the last one runs to kLastIndex;
// food, for example, covers 30 to 57.
struct Category {
  int first;  // first index of the folder
  const char* folder;
};
// Index 0 (the placeholder) falls in the first range.
constexpr Category kCategories[] = {{0, "Target/animal/"},  {30, "Target/food/"},
                                    {58, "Target/letter/"}, {93, "Target/life/"},
                                    {133, "Target/other/"}, {172, "Target/travel/"}};
}  // namespace

// Returns the same static list on every call, built on the first one, so GameCtrl can hold a
// reference to it.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = {
      "null",
      // animal
      "cat", "cow", "dog", "duck", "eagle", "elephant", "fish", "fox", "frog", "giraffe", "hen",
      "hippo", "horse", "leopard", "LesserPanda", "monkey", "mouse", "octopus", "owl", "panda",
      "pig", "quail", "rabbit", "shark", "sheep", "tiger", "whale", "wolf", "zebra",
      // food
      "acorn", "apple", "banana", "cake", "can", "candy", "carrot", "cherry", "egg", "garlic",
      "Hambuger", "icecream", "ink", "jar", "juice", "kiwi", "lemon", "mushroom", "onion", "orange",
      "pea", "pizza", "pumpkin", "queen", "tomato", "top", "watermelon", "yam",
      // letter
      "number_1", "number_2", "number_3", "number_4", "number_5", "number_6", "number_7",
      "number_8", "number_9", "Text_A", "Text_B", "Text_C", "Text_D", "Text_E", "Text_F", "Text_G",
      "Text_H", "Text_I", "Text_J", "Text_K", "Text_L", "Text_M", "Text_N", "Text_O", "Text_P",
      "Text_Q", "Text_R", "Text_S", "Text_T", "Text_U", "Text_V", "Text_W", "Text_X", "Text_Y",
      "Text_Z",
      // life
      "ball", "basket", "book", "book2", "broom", "chair", "clock", "cup", "Cylinder", "Cylinder2",
      "desk", "driver", "drum", "football", "fork", "grape", "ham", "harp", "house", "kettle",
      "key", "kleenex", "lamp", "letter", "lipstick", "magnet", "mike", "note", "nut", "pen",
      "piano", "ring", "ring2", "scissors", "spoon", "tambourine", "trumpet", "umbrella", "violin",
      "volleyball",
      // other
      "bone", "bow", "Capsule", "coin", "Cube", "dice", "exclamationmark", "fan", "ghost",
      "giftbox", "goldcoinbag1", "goldcoinbag2", "heart", "helmet", "ice", "igloo", "jewel", "leaf",
      "log", "megaphone", "newspaper", "pencil", "potion_Alpha2", "questionmark", "rainbow",
      "robot", "rose", "shield", "skull", "star", "table", "treasurechest", "tree", "trophy",
      "waffle", "window", "xylophone", "yarn", "yogurt",
      // travel
      "airplane", "backpack", "bag", "balloon", "bicycle", "canon", "car", "earth", "hat",
      "monitor", "planet", "radio", "rocket", "scooter", "ship", "shoes", "smartphones", "tank",
      "train", "ufo", "wheel"};
  return names;
}

std::string TemplatePath(int index) {
  if (index < 0 || index > kLastIndex) return {};
  const char* folder = kCategories[0].folder;
  // The starts ascend, so the last one not above the index wins: 60 passes 0, 30 and 58 and gives
  // Target/letter/number_3.
  for (const Category& c : kCategories)
    if (index >= c.first) folder = c.folder;
  return folder + Names()[index];
}

// Integer division makes the count grow in steps: level 4 gives 5, level 10 gives 8 and level 11
// jumps to 12.
int KindsForLevel(int level) {
  int kinds;
  if (level <= 0)
    kinds = 1;
  else if (level <= 3)
    kinds = 3;
  else if (level <= 10)
    kinds = level / 2 + 3;
  else
    kinds = level / 3 + 9;
  // The cap first matters at level 21, where 21 / 3 + 9 would be 16.
  return std::min(kinds, kMaxKinds);
}

}  // namespace catalogue
