/*
 * Passes advert mutes to the audio manager and events to DataAnalytics, which sends them both to
 * the server and to the attribution SDK.
 */
#include "platform/ad_reports.h"

#include "platform/data_analytics.h"
#include "services/audio_manager.h"

namespace jh_ads {

void PushMute() { Lumo::AudioManager::Instance().PushAdvertMute(); }
void PopMute() { Lumo::AudioManager::Instance().PopAdvertMute(); }

void Report(const std::string& event) { Lumo::DataAnalytics::Instance().SendEvent(event); }
void Report(const std::string& event, const std::string& param, const std::string& value) {
  Lumo::DataAnalytics::Instance().SendEvent(event, param, value);
}

}  // namespace jh_ads
