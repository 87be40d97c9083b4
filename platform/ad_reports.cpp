#include "platform/ad_reports.h"

#include "services/audio_manager.h"

namespace jh_ads {

void PushMute() { Lumo::AudioManager::Instance().PushAdvertMute(); }
void PopMute() { Lumo::AudioManager::Instance().PopAdvertMute(); }

// The analytics service joins here when it exists; until then ad events are not reported.
void Report(const std::string&) {}
void Report(const std::string&, const std::string&, const std::string&) {}

}  // namespace jh_ads
