#include "state/json_files_data.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <system_error>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/files/files.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"

namespace {
void warn(const std::string& text) {
  dd::Log::warning("JsonFiles_Data: " + text);
}
}  // namespace

dd::Ref<JsonFiles_Data> JsonFiles_Data::instance;

void JsonFiles_Data::on_create() {
  if (instance && instance.get() != this) {
    object().destroy();  // the first store stays the live one
    return;
  }
  instance = this;
  object().keep_across_loads();
  _init_Func();
}

void JsonFiles_Data::on_quit() {
  // Staged for the store's quit commit, after which the file is written even when nothing changed.
  if (instance.get() == this) SavejasonData();
}

void JsonFiles_Data::on_destroy() {
  if (after_commit_) dd::PreferenceStore::of(engine()).remove_hook(after_commit_);
  after_commit_ = 0;
  if (instance.get() == this) instance.reset();
}

std::filesystem::path JsonFiles_Data::file_path() const {
  return FilePath.empty() ? std::filesystem::path() : FilePath / kFileName;
}

void JsonFiles_Data::_init_Func() {
  _Data = DataClass{};
  FilePath.clear();
  records_lost_ = false;
  if (!engine().data_dir().empty()) {
    FilePath = engine().data_dir() / kFolder;
    if (std::string err; !dd::ensure_dir(FilePath, &err)) warn(err);
    auto& store = dd::PreferenceStore::of(engine());
    if (!after_commit_) after_commit_ = store.add_after_commit([this] { write_committed_file(); });
    std::optional<std::string> committed = store.blob(dd::BlobTable::Documents, kFileName);
    if (committed && restore_committed(*committed)) {
      // The count is committed with the list; a damaged store that kept the list but lost the count
      // would leave a bag that holds finds it does not count.
      if (!store.has_key(Pref::BagFill.key)) settle_bag_fill();
    } else {
      std::error_code ec;
      if (std::filesystem::exists(file_path(), ec))
        Retrieve_All_Data();
      else
        Create_Update_File(file_path(), "");
      adopt_file();
    }
  }
  Set_Files = true;
}

bool JsonFiles_Data::restore_committed(const std::string& committed) {
  DataClassParse parsed = DataClass_FromJson(committed);
  if (parsed.unparseable || !parsed.dropped.empty()) {
    warn("the stored copy of " + std::string(kFileName) + " is damaged; reading the file instead");
    return false;
  }
  if (parsed.data) _Data = std::move(*parsed.data);
  // The copy in the store was committed with the rest of the game; the file follows it, and differs
  // only when the game stopped between the two.
  std::optional<std::string> file = dd::read_file(file_path(), kMaxFileBytes);
  if (!file || *file != committed) {
    dd::Log::line("JsonFiles_Data: " + std::string(kFileName) +
                  " does not match the last saved game; restored from the saved copy");
    file_owed_ = committed;
    write_committed_file();
  }
  return true;
}

void JsonFiles_Data::adopt_file() {
  // No saved copy yet (a first run, a store of an earlier version, or a damaged one): the file is the
  // truth, and the bag holds what it lists.
  auto& store = dd::PreferenceStore::of(engine());
  const std::string mine = DataClass_ToJson(_Data);
  std::optional<std::string> file = dd::read_file(file_path(), kMaxFileBytes);
  if (file && (file->empty() || *file == mine)) {
    store.put_blob(dd::BlobTable::Documents, kFileName, std::move(*file));  // stays as it is
  } else {
    store.put_blob(dd::BlobTable::Documents, kFileName, mine);
    file_owed_ = mine;
  }
  settle_bag_fill();
}

void JsonFiles_Data::settle_bag_fill() {
  auto& store = dd::PreferenceStore::of(engine());
  int64_t total = 0;
  for (const Item_Data& d : _Data.Items)
    total = std::min<int64_t>(total + std::max(d.Quantity, 0), INT32_MAX);
  if (Pref::get(store, Pref::BagFill) != total)
    dd::Log::line("JsonFiles_Data: the bag holds the " + std::to_string(total) + " finds that " + kFileName +
                  " lists");
  Pref::set(store, Pref::BagFill, static_cast<int32_t>(total));
}

void JsonFiles_Data::write_committed_file() {
  // Only what the store holds reaches the file: after a kill the two then still agree.
  if (!file_owed_ || FilePath.empty()) return;
  if (dd::PreferenceStore::of(engine()).blob_pending(dd::BlobTable::Documents, kFileName)) return;
  if (!keep_aside()) return;  // the unreadable original must not be lost
  if (Create_Update_File(file_path(), *file_owed_)) file_owed_.reset();
}

std::optional<std::string> JsonFiles_Data::JsonFile_Read() {
  if (FilePath.empty()) return std::nullopt;
  return dd::read_file(file_path(), kMaxFileBytes);
}

void JsonFiles_Data::Retrieve_All_Data() {
  if (FilePath.empty()) return;
  dd::ReadError why;
  std::optional<std::string> text = dd::read_file(file_path(), kMaxFileBytes, &why);
  if (!text) {
    if (why.kind == dd::ReadFailure::Missing) return;
    warn(std::string(kFileName) + " " +
         (why.kind == dd::ReadFailure::TooLarge ? "is larger than 8 MiB" : why.text) + "; kept aside as " +
         kAsideName);
    aside_ = Aside::Move;
    records_lost_ = true;
    keep_aside();
    return;
  }
  DataClassParse parsed = DataClass_FromJson(*text);
  if (parsed.unparseable) {
    warn(std::string(kFileName) + " does not parse; kept aside as " + kAsideName);
    aside_ = Aside::Move;
    records_lost_ = true;
    keep_aside();
    return;
  }
  if (!parsed.data) return;  // empty: nothing stored yet
  for (const std::string& why : parsed.dropped) warn(std::string(kFileName) + ": dropping " + why);
  for (const std::string& what : parsed.repaired) warn(std::string(kFileName) + ": " + what);
  if (!parsed.dropped.empty() || !parsed.repaired.empty()) {
    warn(std::string(kFileName) + " kept aside as " + kAsideName +
         (parsed.dropped.empty() ? " before its records are mended" : " before its bad records are dropped"));
    aside_ = Aside::Copy;
    records_lost_ = !parsed.dropped.empty();
    aside_bytes_ = std::move(*text);
    keep_aside();
  }
  _Data = std::move(*parsed.data);
}

bool JsonFiles_Data::keep_aside() {
  if (aside_ == Aside::None) return true;
  std::filesystem::path aside = FilePath / kAsideName;
  std::string err;
  if (aside_ == Aside::Move) {
    // A rename needs no space and works for a file of any size; the store then goes on as on a first run.
    std::error_code ec;
    std::filesystem::rename(file_path(), aside, ec);
    if (std::error_code gone; !ec || !std::filesystem::exists(file_path(), gone)) {
      aside_ = Aside::None;
      Create_Update_File(file_path(), "");
      return true;
    }
    err = ec.message();
  } else if (dd::write_file_atomic(aside, aside_bytes_, &err)) {
    aside_ = Aside::None;
    aside_bytes_.clear();
    return true;
  }
  warn("cannot keep " + std::string(kFileName) + " aside (" + err + "); it is not replaced until it can be");
  return false;
}

int JsonFiles_Data::CheckItem(const std::string& Itemname) const {
  for (size_t i = 0; i < _Data.Items.size(); ++i)
    if (_Data.Items[i].ItemName == Itemname) return static_cast<int>(i);
  return -1;
}

Item_Data& JsonFiles_Data::ItemValues(int index) {
  assert(index >= 0 && static_cast<size_t>(index) < _Data.Items.size());
  if (index < 0 || static_cast<size_t>(index) >= _Data.Items.size()) {
    warn("no record at index " + std::to_string(index));
    static Item_Data scratch;
    scratch = Item_Data{};
    return scratch;
  }
  return _Data.Items[static_cast<size_t>(index)];
}

void JsonFiles_Data::SetData(Item_Data Itemvalue, int index) {
  if (index == -1) {
    _Data.Items.push_back(std::move(Itemvalue));
  } else if (index >= 0 && static_cast<size_t>(index) < _Data.Items.size()) {
    _Data.Items[static_cast<size_t>(index)] = std::move(Itemvalue);
  } else {
    assert(false && "SetData with an index CheckItem did not return");
    warn("no record at index " + std::to_string(index) + "; nothing changed");
    return;
  }
  Save_File_Data(_Data, kFileName);
}

void JsonFiles_Data::RemoveData(const std::string& ItemName) {
  int i = CheckItem(ItemName);
  if (i >= 0) _Data.Items.erase(_Data.Items.begin() + i);
  Save_File_Data(_Data, kFileName);
}

void JsonFiles_Data::SavejasonData() {
  Save_File_Data(_Data, kFileName);
}

void JsonFiles_Data::Save_File_Data(const DataClass& _data, const std::string& /*File*/) {
  if (FilePath.empty()) return;
  // Staged for the frame's commit; the file is written from the committed copy right after it.
  std::string json = DataClass_ToJson(_data);
  dd::PreferenceStore::of(engine()).put_blob(dd::BlobTable::Documents, kFileName, json);
  file_owed_ = std::move(json);
}

bool JsonFiles_Data::Create_Update_File(const std::filesystem::path& path, const std::string& Data) {
  std::string err;
  if (dd::ensure_dir(path.parent_path(), &err) && dd::write_file_atomic(path, Data, &err)) {
    if (save_failing_) dd::Log::line("JsonFiles_Data: " + std::string(kFileName) + " saved again");
    save_failing_ = false;
    return true;
  }
  if (!save_failing_)
    warn("cannot save " + std::string(kFileName) + " (" + err + "); the next save tries again");
  save_failing_ = true;
  return false;
}

void JsonFiles_Data::Set_File_No() {
  auto& prefs = dd::PreferenceStore::of(engine());
  Pref::set(prefs, Pref::File_Number, Pref::get(prefs, Pref::File_Number) + 1);
}

int JsonFiles_Data::ReturnPlayerPref() {
  return Pref::get(dd::PreferenceStore::of(engine()), Pref::File_Number);
}
