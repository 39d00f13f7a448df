#pragma once
// The game's sound ids and the clip file each one plays.
//
// A sound id is an index into the sound manager's clip list. Clip i is the
// file eng::Resources::soundFile(SoundIds::clipFile(i)), i.e.
// <built>/sounds/<file id>.wav, synthesized at build time from the recipe
// assets/sounds/<file id>.txt. SOUND_JUMP and SOUND_GUN1 share clip 0. The
// music tracks are clips too: SOUND_BG_LOADING (looped by the loading
// screen), SOUND_BG_MAIN (the hall) and SOUND_BG_FIGHT (the cities).
//
// The sound manager derives from SoundIds so the ids read as
// SoundManager::SOUND_BUTTON.
#include <array>
#include <cstddef>
#include <string_view>

struct SoundIds {
  static constexpr int SOUND_JUMP = 0;
  static constexpr int SOUND_GUN1 = 0;
  static constexpr int SOUND_GUN2 = 1;
  static constexpr int SOUND_GUN3 = 2;
  static constexpr int SOUND_BG_FIGHT = 3;
  static constexpr int SOUND_DEAD = 4;
  static constexpr int SOUND_TIGER_CRY = 5;
  static constexpr int SOUND_BUTTON = 6;
  static constexpr int SOUND_TOMB_1 = 7;
  static constexpr int SOUND_TOMB_2 = 8;
  static constexpr int SOUND_PICK_UP = 9;
  static constexpr int SOUND_ACTOR_DEAD = 10;
  static constexpr int SOUND_SUCCESS = 11;
  static constexpr int SOUND_MOUSE_CRY = 12;
  static constexpr int SOUND_ZOMBIE_DEAD = 13;
  static constexpr int SOUND_ZOMBIE_IDLE = 14;
  static constexpr int SOUND_BOSS_CRY = 15;
  static constexpr int SOUND_ZOMBIE_ATTACK_1 = 16;
  static constexpr int SOUND_ZOMBIE_ATTACK_2 = 17;
  static constexpr int SOUND_ZOMBIE_ATTACK_3 = 18;
  static constexpr int SOUND_WOLF_CRY = 19;
  static constexpr int SOUND_RAPTOR_CRY = 20;
  static constexpr int SOUND_SNAKE_CRY = 21;
  static constexpr int SOUND_RAPTOR_CRY1 = 22;
  static constexpr int SOUND_RAPTOR_CRY2 = 23;
  static constexpr int SOUND_ACTOR_DEAD_FEMALE = 24;
  static constexpr int SOUND_LEOPARD_CRY_1 = 25;
  static constexpr int SOUND_LEOPARD_CRY_2 = 26;
  static constexpr int SOUND_TIGER_CRY2 = 27;
  static constexpr int SOUND_TIGER_CRY3 = 28;
  static constexpr int SOUND_OPEN_BOX = 29;
  static constexpr int SOUND_UNLOCK = 30;
  static constexpr int SOUND_RAVEN = 31;
  static constexpr int SOUND_TREX_CRY = 32;
  static constexpr int SOUND_TREX_CRY1 = 33;
  static constexpr int SOUND_TREX_CRY2 = 34;
  static constexpr int SOUND_BG_MAIN = 35;
  static constexpr int SOUND_BREATH_MAN = 36;
  static constexpr int SOUND_TONG_GUAN = 37;
  static constexpr int SOUND_CAST_SKILL = 38;
  static constexpr int SOUND_HELLO_M_1 = 39;
  static constexpr int SOUND_HELLO_M_2 = 40;
  static constexpr int SOUND_HELLO_M_3 = 41;
  static constexpr int SOUND_HELLO_M_UD_1 = 42;
  static constexpr int SOUND_HELLO_F_2 = 43;
  static constexpr int SOUND_LIGHTNING = 44;
  static constexpr int SOUND_BLAST = 45;
  static constexpr int SOUND_BLAST_SKILL = 46;
  static constexpr int SOUND_BG_LOADING = 47;
  static constexpr int SOUND_ERROR = 48;
  static constexpr int SOUND_GUN4 = 49;
  static constexpr int SOUND_GUN5 = 50;
  static constexpr int SOUND_FEET1 = 51;
  static constexpr int SOUND_FEET2 = 52;
  static constexpr int SOUND_FEET3 = 53;
  static constexpr int SOUND_FEET4 = 54;
  static constexpr int SOUND_CRY_1 = 55;
  static constexpr int SOUND_CRY_2 = 56;
  static constexpr int SOUND_CRY_3 = 57;
  static constexpr int SOUND_ROLL = 58;

  /// Number of clips [Units: clips]; valid ids are 0 to CLIP_COUNT - 1.
  static constexpr int CLIP_COUNT = 59;

  /// File id of every clip, by sound id.
  static constexpr std::array<std::string_view, CLIP_COUNT> kClipFiles = {
      "gun1",  // 0
      "gun2",  // 1
      "gun3",  // 2
      "bg_fight",  // 3
      "dead",  // 4
      "tiger_cry",  // 5
      "button",  // 6
      "tomb_1",  // 7
      "tomb_2",  // 8
      "pick_up",  // 9
      "actor_dead",  // 10
      "success",  // 11
      "mouse_cry",  // 12
      "zombie_dead",  // 13
      "zombie_idle",  // 14
      "boss_cry",  // 15
      "zombie_attack_1",  // 16
      "zombie_attack_2",  // 17
      "zombie_attack_3",  // 18
      "wolf_cry",  // 19
      "raptor_cry",  // 20
      "snake_cry",  // 21
      "raptor_cry1",  // 22
      "raptor_cry2",  // 23
      "actor_dead_female",  // 24
      "leopard_cry_1",  // 25
      "leopard_cry_2",  // 26
      "tiger_cry2",  // 27
      "tiger_cry3",  // 28
      "open_box",  // 29
      "unlock",  // 30
      "raven",  // 31
      "trex_cry",  // 32
      "trex_cry1",  // 33
      "trex_cry2",  // 34
      "bg_main",  // 35
      "breath_man",  // 36
      "tong_guan",  // 37
      "cast_skill",  // 38
      "hello_m_1",  // 39
      "hello_m_2",  // 40
      "hello_m_3",  // 41
      "hello_m_ud_1",  // 42
      "hello_f_2",  // 43
      "lightning",  // 44
      "blast",  // 45
      "blast_skill",  // 46
      "bg_loading",  // 47
      "error",  // 48
      "gun4",  // 49
      "gun5",  // 50
      "feet1",  // 51
      "feet2",  // 52
      "feet3",  // 53
      "feet4",  // 54
      "cry_1",  // 55
      "cry_2",  // 56
      "cry_3",  // 57
      "roll",  // 58
  };

  /// File id of clip `id` [Limit: 0 to CLIP_COUNT - 1]; empty for any other id.
  static constexpr std::string_view clipFile(int id) {
    return id >= 0 && id < CLIP_COUNT ? kClipFiles[static_cast<std::size_t>(id)] : std::string_view{};
  }
  /// True for the three music clips, which play on the music channel.
  static constexpr bool isMusic(int id) {
    return id == SOUND_BG_FIGHT || id == SOUND_BG_MAIN || id == SOUND_BG_LOADING;
  }
};
