/*
 * Names the fixed numbers that other code compares against, all as compile-time constants that
 * need no definition in a source file. The groups are plain ints, so the compiler will not notice
 * a code from one group used with another: 2 is GAME_INGAME_PLAYING, SESSION_TEST and
 * RACESTATE_RACING alike.
 */
#pragma once
// Values shared by the intake and every screen: ports, record size and the codes of the
// record's state fields.

constexpr int BROADCAST_PORT = 20015; // Shared Memory intake
constexpr int CONSOLE_PORT = 5606;    // Direct Mode intake
constexpr int MAX_PLAYERS = 64;
constexpr int STATE_IDLE = 0;

constexpr int GAME_EXITED = 0;
constexpr int GAME_FRONT_END = 1;
constexpr int GAME_INGAME_PLAYING = 2;
constexpr int GAME_INGAME_PAUSED = 3;
constexpr int GAME_INGAME_RESTARTING = 4;
constexpr int GAME_INGAME_REPLAY = 5;
constexpr int GAME_FRONT_END_REPLAY = 6;

constexpr int SESSION_INVALID = 0;
constexpr int SESSION_PRACTICE = 1;
constexpr int SESSION_TEST = 2;
constexpr int SESSION_QUALIFY = 3;
constexpr int SESSION_FORMATION_LAP = 4;
constexpr int SESSION_RACE = 5;
constexpr int SESSION_TIME_ATTACK = 6;

constexpr int RACESTATE_INVALID = 0;
constexpr int RACESTATE_NOT_STARTED = 1;
constexpr int RACESTATE_RACING = 2;
constexpr int RACESTATE_FINISHED = 3;
constexpr int RACESTATE_DISQUALIFIED = 4;
constexpr int RACESTATE_RETIRED = 5;
constexpr int RACESTATE_DNF = 6;

constexpr int SECTOR_INVALID = 0;
// Shares the value 1 with SECTOR_SECTOR1, so a switch cannot have a case for both.
constexpr int SECTOR_START = 1;
constexpr int SECTOR_SECTOR1 = 1;
constexpr int SECTOR_SECTOR2 = 2;
constexpr int SECTOR_SECTOR3 = 3;
constexpr int SECTOR_FINISH = 4;
constexpr int SECTOR_STOP = 5;

constexpr int FLAG_COLOUR_NONE = 0;
constexpr int FLAG_COLOUR_GREEN = 1;
constexpr int FLAG_COLOUR_BLUE = 2;
constexpr int FLAG_COLOUR_WHITE = 3;
constexpr int FLAG_COLOUR_YELLOW = 4;
constexpr int FLAG_COLOUR_DOUBLE_YELLOW = 5;
constexpr int FLAG_COLOUR_BLACK = 6;
constexpr int FLAG_COLOUR_CHEQUERED = 7;

constexpr int PERF_STATE_IDLE = 0;
constexpr int PERF_STATE_READY = 1;
constexpr int PERF_STATE_RUNNING = 2;
constexpr int PERF_STATE_DONE = 3;

// Options and menu are negative, which keeps them outside the range from PAGE_FIRST to pageLast.
// The others count from 0, whereas the page codes in ButtonMapping run from 1 to 6.
constexpr int PAGE_OPTIONS = -2;
constexpr int PAGE_MENU = -1;
constexpr int PAGE_FIRST = 0;
constexpr int PAGE_CAR = 0;
constexpr int PAGE_RACE = 1;
constexpr int PAGE_LITEHUD = 2;
constexpr int PAGE_TIMING = 3;
constexpr int PAGE_GRAPH = 4;
constexpr int PAGE_MAP = 5;
constexpr int PAGE_MAPPING = 6;
constexpr int PAGE_RAW = 7;
// The limit is PAGE_RAW with the simulator and PAGE_MAP without, which leaves PAGE_MAPPING and
// PAGE_RAW out of range. The numbers are literals, so adding or moving a page means changing them
// here too.
constexpr int pageLast(bool simulator) { return simulator ? 7 : 5; } // PAGE_LAST
