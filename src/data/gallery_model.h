// Theme ownership: which picture themes the player owns and uses, gaining and dropping them,
// the theme pick for a level and the picture name of a tile type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/config.h"

namespace qm {

class GalleryModel {
 public:
  // Every configured theme, in configuration order; read on first use.
  static std::vector<GalleryData> galleryData;
  // Caches of the record's id lists (configured themes only, configuration order).
  static std::vector<GalleryData> alreadyGalleryData;  // owned
  static std::vector<GalleryData> currentGalleryData;  // in use

  static bool HaveThisGallery(int32_t id);
  static bool GalleryUsed(int32_t id);
  // Owned and in use at once, saved before returning. An id already in a list is not added twice.
  static void UnlockGallery(int32_t id);
  static void UseGallery(int32_t id);
  // False when the theme is not owned or taking it out would leave fewer than
  // "minGalleryCount" in use.
  static bool UnloadGallery(int32_t id);
  // A theme in use, uniformly at random. With none in use: the first owned theme, else the first
  // configured one (warned); -1 when there is no theme at all.
  static int32_t GetRandomGallery();
  // "img_<imgName>_<t>" with the type folded into 1..typeCount (itemType gets the folded type);
  // "" for -1 (an empty cell). An unknown theme gives "img_missing_<type>", which draws as the
  // missing-picture placeholder, with a warning once per theme id.
  static std::string GetImgByType(int32_t galleryId, int32_t type, int32_t& itemType);
  static std::optional<GalleryData> GetGalleryById(int32_t id);

  // Rebuilds both caches from the record (after the id lists changed, and at start-up).
  static void Rebuild();
  // Forgets everything, so the next use reads the configuration again (tests).
  static void Reset();

 private:
  static void EnsureLoaded();
};

}  // namespace qm
