/*
 * Passes pointers to stored strings off as jstring handles, which the environment's one reading
 * function casts back.
 */
#include "host/java_strings.h"

namespace host {

JavaStrings::JavaStrings() {
    functions_.GetStringUTFChars = [](JNIEnv*, jstring value, jboolean* isCopy) -> const char* {
        if (isCopy) *isCopy = JNI_FALSE;
        return value ? reinterpret_cast<const std::string*>(value)->c_str() : nullptr;
    };
    // Reading made no copy, so there is nothing to free.
    functions_.ReleaseStringUTFChars = [](JNIEnv*, jstring, const char*) {};
    env_.functions = &functions_;
}

jstring JavaStrings::text(const std::string& value) {
    texts_.push_back(value);
    return reinterpret_cast<jstring>(&texts_.back());
}

}  // namespace host
