// The names of all the game's sounds.
#pragma once

enum class Audio_Type_Enum {
    Audio_Type_Nothing = 0,
    Audio_Type_Bgm = 1,
    Audio_Type_Item1 = 2,
    Audio_Type_Item2 = 3,
    Audio_Type_Item3 = 4,
    Audio_Type_Clear1 = 5,
    Audio_Type_Clear2 = 6,
    Audio_Type_Clear3 = 7,
    Audio_Type_UIClick = 8,
    Audio_Type_UIWindow = 9,
    Audio_Type_UIStart = 10,
    Audio_Type_UIVictory = 11,
    Audio_Type_UIDefeat = 12,
    Audio_Type_End,  // not a sound: one past the last, for counting them
};

// The enumerator's name, or null for a value outside the enumeration.
const char* AudioTypeName(Audio_Type_Enum kind);
// The clip name under "Audios/", or null for a value without a clip.
const char* AudioClipName(Audio_Type_Enum kind);
