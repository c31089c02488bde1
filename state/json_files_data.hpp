#pragma once
// JsonFiles_Data: the found-items store. Owns "Json Files/GameData.txt" in the data folder and its
// in-memory copy `_Data`. Every change (and quitting) stages the document in the preference store's
// commit, so it reaches the disk with the frame's preferences and terrain; the file is rewritten whole
// (atomically) from the committed copy after that commit. At start the committed copy wins over a file
// that disagrees with it. One live instance (`instance`), kept across scene loads; main thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "state/data_class.hpp"

class JsonFiles_Data : public dd::Component {
 public:
  static constexpr const char* kFolder = "Json Files";
  static constexpr const char* kFileName = "GameData.txt";
  static constexpr const char* kAsideName = "GameData.txt.corrupt";
  static constexpr size_t kMaxFileBytes = 8u << 20;  // larger files count as unreadable

  static dd::Ref<JsonFiles_Data> instance;

  DataClass _Data;
  std::string CurrentFile;  // scene setting; nothing reads it
  bool isnewFile = false;   // scene setting; nothing reads it
  bool Set_Files = false;   // true once the start-up step is done

  // Index of the first record named exactly `Itemname`, or -1.
  int CheckItem(const std::string& Itemname) const;
  // The record at `index` itself (callers pass indices that CheckItem returned).
  Item_Data& ItemValues(int index);
  // -1 appends, any other index replaces that record; then saves.
  void SetData(Item_Data Itemvalue, int index);
  // Removes the record of that name, if any; saves in any case.
  void RemoveData(const std::string& ItemName);
  void SavejasonData();
  // The whole text of the file, or nothing when it is missing, unreadable or too large.
  std::optional<std::string> JsonFile_Read();
  void Retrieve_All_Data();
  void _init_Func();
  void Set_File_No();
  int ReturnPlayerPref();

  // The file's full path (empty when the engine keeps no data folder).
  std::filesystem::path file_path() const;
  // True when the file read at start-up was damaged and some or all of its records could not be used
  // (the original is kept aside): what the bag counted may then be more than the list holds.
  bool records_lost() const { return records_lost_; }

 protected:
  void on_create() override;
  void on_quit() override;
  void on_destroy() override;

 private:
  void Save_File_Data(const DataClass& _data, const std::string& File);
  bool Create_Update_File(const std::filesystem::path& FilePath, const std::string& Data);
  // Keeps the current file aside before anything replaces it; false while that is still owed.
  bool keep_aside();
  // Start-up: takes the committed copy (false when it is unusable), or the file when there is none.
  bool restore_committed(const std::string& committed);
  void adopt_file();
  // BagFill becomes the number of finds the list holds.
  void settle_bag_fill();
  // After a commit: writes the file from the copy it committed.
  void write_committed_file();

  std::filesystem::path FilePath;
  enum class Aside { None, Move, Copy };
  Aside aside_ = Aside::None;  // owed before the next save may replace the file
  std::string aside_bytes_;    // the original bytes, for a partly readable file
  bool save_failing_ = false;  // one warning for a run of failed saves
  bool records_lost_ = false;
  std::optional<std::string> file_owed_;  // staged text the file does not hold yet
  uint64_t after_commit_ = 0;
};
