// The preference-store wrapper's plain operations.
#include "data/local_save.h"

namespace qm {

std::string LocalSave::LoadUser() {
  return Store().GetString(KEY_LOCAL_SAVE_USER);
}

void LocalSave::SaveUser(const std::string& userInfoStr) {
  Store().SetString(KEY_LOCAL_SAVE_USER, userInfoStr);
  Store().Flush();
}

bool LocalSave::AudioOn() {
  std::string v = Store().GetString("UseAudio");
  return v.empty() || v == "yes";
}

void LocalSave::SetSound(bool yes_or_no) {
  Store().SetString("UseSound", yes_or_no ? "yes" : "no");
}
void LocalSave::SetMusic(bool yes_or_no) {
  Store().SetString("UseMusic", yes_or_no ? "yes" : "no");
}
void LocalSave::SetAudio(bool yes_or_no) {
  Store().SetString("UseAudio", yes_or_no ? "yes" : "no");
}

void LocalSave::ClearSave() {
  Store().DeleteAll();
}
bool LocalSave::HasKey(const std::string& key) {
  return Store().HasKey(key);
}
bool LocalSave::UserIsText() {
  auto v = Store().Get(KEY_LOCAL_SAVE_USER);
  return v && std::holds_alternative<std::string>(*v);
}
void LocalSave::CopyKey(const std::string& from, const std::string& to) {
  if (auto v = Store().Get(from)) Store().Set(to, *v);
  Store().Flush();
}

void LocalSave::SaveInt(int32_t value, const std::string& key) {
  Store().SetInt(key, value);
  Store().Flush();
}
void LocalSave::SaveString(const std::string& value, const std::string& key) {
  Store().SetString(key, value);
  Store().Flush();
}
void LocalSave::SaveFloat(float value, const std::string& key) {
  Store().SetFloat(key, value);
  Store().Flush();
}
void LocalSave::SaveBool(bool value, const std::string& key) {
  Store().SetInt(key, value ? 1 : 0);
  Store().Flush();
}

int32_t LocalSave::GetInt(const std::string& key) {
  return Store().GetInt(key);
}
std::string LocalSave::GetString(const std::string& key) {
  return Store().GetString(key);
}
std::string LocalSave::LoadString(const std::string& key) {
  return Store().GetString(key);
}
float LocalSave::GetFloat(const std::string& key) {
  return Store().GetFloat(key);
}
bool LocalSave::GetBool(const std::string& key) {
  return Store().GetInt(key) == 1;
}
void LocalSave::DeleteInt(const std::string& key) {
  Store().DeleteKey(key);
}
void LocalSave::DeleteString(const std::string& key) {
  Store().DeleteKey(key);
}
void LocalSave::DeleteFloat(const std::string& key) {
  Store().DeleteKey(key);
}

}  // namespace qm
