#pragma once
// Ids of the localized text table (assets/data/local.txt) that the game uses.
// Written by tools/tables/gen_tables.py from tools/tables/texts.py; edit those.
// Show a text with DEF::getLLStr(TextIds::X) or a LocalText with id TextIds::X.

namespace TextIds {

inline constexpr int LANGUAGE_NAME = 1;  // English
inline constexpr int TIP_CHAPTER_LOCKED = 11;  // Clear the previous chapter first.
inline constexpr int TIP_CITY_LOCKED = 12;  // Clear the previous city first.
inline constexpr int CONFIRM_GOTO_HALL = 13;  // Return to the base? The fight in this city will be lost.
inline constexpr int TIP_NOT_ENOUGH_COINS = 14;  // Not enough coins!
inline constexpr int CONFIRM_QUIT_GAME = 15;  // Quit the game?
inline constexpr int TIP_NO_ENERGY = 16;  // Out of energy! Refill your gun.
inline constexpr int TIP_EVOLVE_CONDITIONS = 19;  // The conditions for evolving are not met.
inline constexpr int TIP_NO_CONNECTION = 20;  // No internet connection. Please try again later.
inline constexpr int TIP_NOT_ENOUGH_POTIONS = 24;  // Not enough stamina potions!
inline constexpr int TIP_PET_HUNTS = 28;  // Your pet now attacks on its own.
inline constexpr int TIP_PET_FOLLOWS = 29;  // Your pet now stays by your side.
inline constexpr int TITLE_HERO = 1001;  // Hero
inline constexpr int TITLE_PET = 1002;  // Pet
inline constexpr int TITLE_GUN = 1003;  // Gun
inline constexpr int MENU_SOUND = 1005;  // Sound
inline constexpr int MENU_MUSIC = 1006;  // Music
inline constexpr int MENU_ON = 1007;  // On
inline constexpr int MENU_OFF = 1008;  // Off
inline constexpr int MENU_QUALITY = 1012;  // Quality
inline constexpr int TALENT_NEXT_RANK = 1017;  // Next rank:
inline constexpr int TIP_TALENT_CAPPED = 1018;  // Evolve first to raise this talent further.
inline constexpr int TALENT_MAX_RANK = 1019;  // Max rank
inline constexpr int TALENT_EVOLVE_TO_UNLOCK = 1020;  // Evolve to unlock
inline constexpr int STAT_MAX_HP = 1031;  // Max HP
inline constexpr int STAT_ARMOR = 1032;  // Armor
inline constexpr int STAT_SPEED = 1033;  // Speed
inline constexpr int STAT_RECOVERY = 1034;  // HP recovery
inline constexpr int STAT_STAMINA_RECOVERY = 1035;  // Stamina recovery
inline constexpr int STAT_ATTACK = 1036;  // Attack
inline constexpr int STAT_DPS = 1037;  // Damage
inline constexpr int STAT_ATTACK_INTERVAL = 1038;  // Attack interval
inline constexpr int STAT_HIT_RATE = 1039;  // Hit rate
inline constexpr int STAT_FIRE_INTERVAL = 1040;  // Fire interval
inline constexpr int STAT_RANGE = 1041;  // Range
inline constexpr int STAT_CRITICAL = 1042;  // Critical chance
inline constexpr int STAT_ENERGY = 1043;  // Energy
inline constexpr int STAT_ENERGY_PER_SHOT = 1044;  // Energy per shot
inline constexpr int STAT_ENERGY_RECOVERY = 1045;  // Energy recovery
inline constexpr int CITY_NODE_PREFIX = 1046;  // Stage
inline constexpr int NAME_COINS = 1086;  // Coins
inline constexpr int TIP_NOT_ENOUGH_X = 1127;  // Not enough S%!
inline constexpr int TIP_BAG_FULL = 1128;  // Your bag is full.
inline constexpr int CONFIRM_SELL = 1133;  // Sell it for S% coins?
inline constexpr int CONFIRM_RELIFE = 1134;  // Revive now with S%?
inline constexpr int CONFIRM_RELIFE_PET = 1135;  // Revive your pet with S%?
inline constexpr int CONFIRM_CLEAR_TALENT = 1137;  // Reset all talents for S% diamonds?
inline constexpr int CONFIRM_TREASURE_ROOM = 1194;  // Enter the treasure room?
inline constexpr int CONFIRM_DISCARD_TREASURE = 1229;  // Throw this treasure away?
inline constexpr int TIP_NEED_GAMES_SERVICE = 1240;  // Please sign in to the games service first.
inline constexpr int CONFIRM_SAVE_CLOUD = 1243;  // Save your progress online?
inline constexpr int TIP_NEED_GAMES_DATA = 1251;  // Your saved game could not be read from the games service.
inline constexpr int NOTICE_PROFILE_KEPT = 1252;  // Your saved game could not be read completely. It was kept as
inline constexpr int NOTICE_SAVE_UNAVAILABLE = 1253;  // Your progress cannot be saved: the game's data folder cannot
inline constexpr int NOTICE_PROFILE_FROM_COPY = 1254;  // Your saved game was damaged. The game goes on from the copy
inline constexpr int NOTICE_PROFILE_NOT_READ = 1255;  // Your saved game cannot be read right now. It is left untouch
inline constexpr int CONFIRM_DAILY_CAVE = 1305;  // Visit S% once more today?
inline constexpr int CONFIRM_RESET_ARTI_SHOP = 1309;  // Refresh the artifact shop for S% coins?
inline constexpr int CONFIRM_RESET_PET_SKILL = 1313;  // Reroll your pet's skills for S% coins?
inline constexpr int HINT_FIRST = 1314;  // Tip: Raise talents in the base to increase your rank.
inline constexpr int HINT_LAST = 1319;  // Tip: Bounty targets pay extra coins. Check the board often.
inline constexpr int TIP_RUNE_BAG_FULL = 1321;  // Your rune bag is full.
inline constexpr int LOADING_DOWNLOAD = 1330;  // Downloading the city: S% MB
inline constexpr int LOADING_DOWNLOAD_FAILED = 1331;  // The city could not be downloaded. Tap here to try again.
inline constexpr int LABEL_EVOLVE = 1501;  // Evolve
inline constexpr int LABEL_UPGRADE = 1502;  // Upgrade
inline constexpr int LABEL_TALENTS = 1503;  // Talents
inline constexpr int LABEL_MISSIONS = 1504;  // Missions
inline constexpr int LABEL_WANTED = 1505;  // Wanted
inline constexpr int LABEL_MENU = 1506;  // Menu
inline constexpr int LABEL_LANGUAGE = 1507;  // Language
inline constexpr int LABEL_QUIT_GAME = 1508;  // Quit game
inline constexpr int LABEL_STAGE_CLEAR = 1509;  // City cleared!
inline constexpr int LABEL_COLLECT = 1510;  // Collect
inline constexpr int LABEL_YOU_DIED = 1511;  // You died
inline constexpr int LABEL_BACK_TO_BASE = 1512;  // Back to base
inline constexpr int LABEL_SKIP = 1513;  // Skip
inline constexpr int LABEL_YES = 1514;  // Yes
inline constexpr int LABEL_NO = 1515;  // No
inline constexpr int LABEL_RANK_NEEDED = 1516;  // Rank needed
inline constexpr int LABEL_COINS_NEEDED = 1517;  // Coins needed
inline constexpr int LABEL_POTIONS_NEEDED = 1518;  // Potions needed
inline constexpr int LABEL_NOW = 1519;  // Now
inline constexpr int LABEL_NEXT_STAGE = 1520;  // Next stage
inline constexpr int LABEL_COMPLETED = 1521;  // Completed
inline constexpr int LABEL_TAP_TO_CONTINUE = 1522;  // Tap to continue
inline constexpr int LABEL_CITY_MAP = 1523;  // City map
inline constexpr int LABEL_PLAY = 1524;  // Play
inline constexpr int LABEL_BACK = 1525;  // Back
inline constexpr int LABEL_FIRST_CLEAR = 1526;  // First clear
inline constexpr int LABEL_REPLAY = 1527;  // Replay
inline constexpr int LABEL_CHAPTER_BONUS = 1528;  // Chapter bonus
inline constexpr int LABEL_LOADING = 1529;  // Loading
inline constexpr int LABEL_STAMINA_POTION = 1530;  // Stamina potion
inline constexpr int LABEL_BONUS = 1531;  // Bonus: S% $
inline constexpr int UNIT_PER_SECOND = 1532;  // /s
inline constexpr int UNIT_SECONDS = 1533;  // s
inline constexpr int UNIT_MILLISECONDS = 1534;  // ms
inline constexpr int LABEL_OK = 1535;  // OK
inline constexpr int ADVERT_REWARD_IN = 1536;  // Reward in S% s
inline constexpr int ADVERT_REWARD_EARNED = 1537;  // Reward earned: close the advert
inline constexpr int NOTICE_VIDEO_FAILED = 1538;  // Video loading failed!
inline constexpr int LABEL_MAX = 1539;  // Max
inline constexpr int LABEL_LOCK = 1540;  // Lock
inline constexpr int GUIDE_OPEN_TALENTS = 1541;  // Open your talents to grow stronger.
inline constexpr int GUIDE_PICK_TALENT = 1542;  // Tap a talent to see what it does.
inline constexpr int GUIDE_UPGRADE_TALENT = 1543;  // Spend coins to raise it one rank.
inline constexpr int NUMBER_CRIT = 1544;  // Crit S%
inline constexpr int NUMBER_HEAD = 1545;  // Head S%
inline constexpr int NUMBER_HEAD_CRIT = 1546;  // Head Crit S%
inline constexpr int NUMBER_FATAL = 1547;  // Fatal S%
inline constexpr int NUMBER_SPEED_REDUCED = 1548;  // Speed Rdeuced
inline constexpr int NUMBER_ATTACK_REDUCED = 1549;  // Attack Rdeuced
inline constexpr int NUMBER_TEMP = 1550;  // TEMP-S%°C
inline constexpr int CONFIRM_RESET_GUN_EXTINFO = 1551;  // Do you want to cost S% diamonds to reset the gun's extinfo?
inline constexpr int CONFIRM_RESET_GUN_RANK = 1552;  // Do you want to cost S% diamonds to reset the gun's rank?
inline constexpr int CONFIRM_RESET_PET_RANK = 1553;  // Do you want to cost S% diamonds to reset the pet's rank?
inline constexpr int CONFIRM_SPEND_DIAMONDS = 1554;  // Do you really want to spend S%  diamonds?
inline constexpr int LEVEL_TITLE = 2003;  // Regeneration
inline constexpr int HALL_TITLE = 2004;  // Iron Skin
inline constexpr int NAME_DOCTOR = 3000;  // Dr. Winter
inline constexpr int NAME_TRADER = 3001;  // Reyes
inline constexpr int NAME_ARENA_KEEPER = 3002;  // Bruno
inline constexpr int NAME_GUARD = 3003;  // Kira
inline constexpr int NAME_GENTLEMAN = 3004;  // Captain Lowell
inline constexpr int NAME_HUNTER = 3005;  // Jax
inline constexpr int NAME_EMPLOYER = 3006;  // Commander Hale
inline constexpr int NAME_THIEF = 3007;  // Weasel
inline constexpr int NAME_ASSISTANT = 3008;  // Nina
inline constexpr int NAME_GHOST = 3009;  // Pale Wanderer
inline constexpr int STORY110_SECOND = 3111;  // Time to go home.
inline constexpr int CLEAR_LATER = 3127;  // Another city cleared. The streets are quiet for once.
inline constexpr int CLEAR_FIRST = 3131;  // The first city is cleared. The streets are quiet for once.
inline constexpr int CONFIRM_GOTO_HALL_CLEARED = 3132;  // Return to the base? This city is cleared; you can come back
inline constexpr int STORY4_DOCTOR = 3201;  // Found, or stolen? Never mind, it still holds a charge.
inline constexpr int STORY4_TRADER = 3202;  // Take it, mercenary. It will keep your gear running.
inline constexpr int STORY4_PLAYER = 3203;  // Something tells me this won't end well.
inline constexpr int STORY102_FIRST = 3206;  // A strange crystal... the queen must have swallowed it.
inline constexpr int STORY102_SECOND = 3207;  // Dr. Winter will want to see this.
inline constexpr int STORY106_FIRST = 3208;  // This fang is as long as my arm.
inline constexpr int STORY106_SECOND = 3209;  // Proof enough for the bounty board.
inline constexpr int STORY110_FIRST = 3210;  // The tyrant's heart is still warm... It's over, for now.
inline constexpr int STORY_CAPTION_FIRST = 4001;  // Nobody knows where the plague began.
inline constexpr int STORY_CAPTION_LAST = 4010;  // Forty-four cities. One way back.
inline constexpr int GREET_PET_1 = 4101;  // Your pet looks hungry for a fight!
inline constexpr int GREET_PET_2 = 4102;  // Strong pets need good care.
inline constexpr int GREET_WEAPON_1 = 4103;  // Fresh guns, freshly oiled.
inline constexpr int GREET_WEAPON_2 = 4104;  // Want more bang for your coins?
inline constexpr int GREET_PILOT_1 = 4105;  // The helicopter is fuelled. Where to?
inline constexpr int GREET_PILOT_2 = 4106;  // Pick a city and I'll fly you in.
inline constexpr int GREET_EMPLOYER_1 = 4107;  // Ready to get stronger, mercenary?
inline constexpr int GREET_EMPLOYER_2 = 4108;  // Train hard, fight harder.
inline constexpr int GREET_OFFICER_1 = 4111;  // New bounties on the board.
inline constexpr int GREET_OFFICER_2 = 4112;  // The cities won't clear themselves.
inline constexpr int NAME_DIAMONDS = 5001;  // Diamonds
inline constexpr int NAME_DEATH_CAVE = 5917;  // the Death Cave

// Ids reached through a base and a number.
inline constexpr int HERO_TALENT_NAME_BASE = 2000;
/// Text of hero talent n [n: 1..5].
constexpr int heroTalentName(int n) { return HERO_TALENT_NAME_BASE + n; }
inline constexpr int PET_TALENT_NAME_BASE = 2010;
/// Text of pet talent n [n: 1..5].
constexpr int petTalentName(int n) { return PET_TALENT_NAME_BASE + n; }
inline constexpr int GUN_TALENT_NAME_BASE = 2020;
/// Text of gun talent n [n: 1..5].
constexpr int gunTalentName(int n) { return GUN_TALENT_NAME_BASE + n; }
inline constexpr int HERO_STAGE_NAME_BASE = 2100;
/// Text of hero stage n [n: 1..5].
constexpr int heroStageName(int n) { return HERO_STAGE_NAME_BASE + n; }
inline constexpr int PET_STAGE_NAME_BASE = 2110;
/// Text of pet stage n [n: 1..10].
constexpr int petStageName(int n) { return PET_STAGE_NAME_BASE + n; }
inline constexpr int CHARACTER_NAME_BASE = 3000;
/// Text of service NPC npcID or dialog speaker n [n: 0..9].
constexpr int characterName(int n) { return CHARACTER_NAME_BASE + n; }
inline constexpr int CHAPTER_NAME_BASE = 3100;
/// Text of chapter n [n: 1..10].
constexpr int chapterName(int n) { return CHAPTER_NAME_BASE + n; }
inline constexpr int LOADING_HINT_BASE = 1313;
/// Text of loading hint n [n: 1..6].
constexpr int loadingHint(int n) { return LOADING_HINT_BASE + n; }
inline constexpr int STORY_CAPTION_BASE = 4000;
/// Text of opening caption n [n: 1..10].
constexpr int storyCaption(int n) { return STORY_CAPTION_BASE + n; }

/// Every id above, by rule or by name, and every dialog line: each has a
/// text in all eleven languages.
inline constexpr int ALL[] = {
    1, 11, 12, 13, 14, 15, 16, 19, 20, 24, 28, 29,
    1001, 1002, 1003, 1005, 1006, 1007, 1008, 1012, 1017, 1018, 1019, 1020,
    1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042,
    1043, 1044, 1045, 1046, 1086, 1127, 1128, 1133, 1134, 1135, 1137, 1194,
    1229, 1240, 1243, 1251, 1252, 1253, 1254, 1255, 1305, 1309, 1313, 1314,
    1315, 1316, 1317, 1318, 1319, 1321, 1330, 1331, 1501, 1502, 1503, 1504,
    1505, 1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516,
    1517, 1518, 1519, 1520, 1521, 1522, 1523, 1524, 1525, 1526, 1527, 1528,
    1529, 1530, 1531, 1532, 1533, 1534, 1535, 1536, 1537, 1538, 1539, 1540,
    1541, 1542, 1543, 1544, 1545, 1546, 1547, 1548, 1549, 1550, 1551, 1552,
    1553, 1554, 2001, 2002, 2003, 2004, 2005, 2011, 2012, 2013, 2014, 2015,
    2021, 2022, 2023, 2024, 2025, 2101, 2102, 2103, 2104, 2105, 2111, 2112,
    2113, 2114, 2115, 2116, 2117, 2118, 2119, 2120, 3000, 3001, 3002, 3003,
    3004, 3005, 3006, 3007, 3008, 3009, 3030, 3031, 3032, 3033, 3034, 3035,
    3036, 3037, 3038, 3039, 3040, 3041, 3050, 3051, 3052, 3053, 3054, 3055,
    3056, 3060, 3061, 3062, 3063, 3064, 3065, 3066, 3067, 3068, 3069, 3070,
    3071, 3072, 3073, 3075, 3076, 3077, 3078, 3079, 3080, 3081, 3082, 3083,
    3084, 3085, 3086, 3087, 3088, 3091, 3092, 3093, 3094, 3095, 3096, 3099,
    3100, 3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108, 3109, 3110, 3111,
    3114, 3115, 3116, 3117, 3118, 3119, 3120, 3124, 3125, 3127, 3128, 3130,
    3131, 3132, 3140, 3201, 3202, 3203, 3206, 3207, 3208, 3209, 3210, 4001,
    4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4101, 4102, 4103,
    4104, 4105, 4106, 4107, 4108, 4111, 4112, 5001, 5917,
};

}  // namespace TextIds
