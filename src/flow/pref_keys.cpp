/*
 * Looks a key up under its stored name and hands the store the default that the key carries.
 */
#include "flow/pref_keys.h"

#include "platform/io/prefs_store.h"

namespace sc {

int Get(const PrefsStore& prefs, IntKey key) { return prefs.GetInt(key.name, key.defaultValue); }
float Get(const PrefsStore& prefs, FloatKey key) { return prefs.GetFloat(key.name, key.defaultValue); }

}  // namespace sc
