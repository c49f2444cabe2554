#include "platform/cdaudio/cdaudio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>

namespace platform::cd {

namespace {

CdIo_t* handleOf(void* p)
{
    return static_cast<CdIo_t*>(p);
}

bool endsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && std::equal(t.rbegin(), t.rend(), text.rbegin(), [](char a, char b) {
               return a == b || (a >= 'A' && a <= 'Z' && a + 32 == b);
           });
}

constexpr int32_t kBurstBlock = 26; // sectors per read: about 60 KB

} // namespace

std::vector<std::string> listDrives()
{
    std::vector<std::string> drives;
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    for (char** d = devices; d && *d; ++d)
        drives.emplace_back(*d);
    if (devices)
        cdio_free_device_list(devices);
    return drives;
}

Drive::~Drive()
{
    close();
}

bool Drive::open(const std::string& device)
{
    close();
    cdio_log_set_handler([](cdio_log_level_t, const char*) {}); // no library chatter on stderr
    CdIo_t* cdio = endsWith(device, ".cue") ? cdio_open_cue(device.c_str()) : cdio_open(device.c_str(), DRIVER_DEVICE);
    if (!cdio)
        return false;
    m_cdio = cdio;
    m_device = device;
    return true;
}

void Drive::close()
{
    if (m_cdio)
        cdio_destroy(handleOf(m_cdio));
    m_cdio = nullptr;
    m_device.clear();
}

bool Drive::readToc(std::vector<TocEntry>& entries)
{
    entries.clear();
    if (!m_cdio)
        return false;
    CdIo_t* cdio = handleOf(m_cdio);
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0 || count > kMaxTracks)
        return false;
    const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    std::vector<TocEntry> read;
    for (track_t i = 0; i < count; ++i) {
        const auto track = static_cast<track_t>(first + i);
        TocEntry e;
        e.audio = cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO;
        e.firstSector = cdio_get_track_lsn(cdio, track);
        e.endSector = i + 1 < count ? cdio_get_track_lsn(cdio, static_cast<track_t>(track + 1)) : leadout;
        // Backwards or overlapping tracks make no disc: nothing of it is read.
        if (e.firstSector < 0 || e.endSector <= e.firstSector ||
            (!read.empty() && e.firstSector < read.back().endSector))
            return false;
        read.push_back(e);
    }
    entries = std::move(read);
    return true;
}

std::vector<int32_t> Drive::speeds()
{
    // Drives take any speed and round it themselves; images have none.
    if (!m_cdio || endsWith(m_device, ".cue"))
        return {};
    return {176, 353, 706, 1411, 2822, 5645, 8467};
}

bool Drive::setSpeed(int32_t kilobytesPerSecond)
{
    if (!m_cdio || kilobytesPerSecond <= 0)
        return false;
    return cdio_set_speed(handleOf(m_cdio), std::max(1, kilobytesPerSecond / 176)) == DRIVER_OP_SUCCESS;
}

bool Drive::openTray()
{
    return m_cdio && cdio_eject_media(reinterpret_cast<CdIo_t**>(&m_cdio)) == DRIVER_OP_SUCCESS;
}

bool Drive::closeTray()
{
    return !m_device.empty() && cdio_close_tray(m_device.c_str(), nullptr) == DRIVER_OP_SUCCESS;
}

bool Drive::extract(int32_t first, int32_t last, ExtractMode mode, const Sink& sink)
{
    if (!m_cdio || first < 0 || last < first)
        return false;
    CdIo_t* cdio = handleOf(m_cdio);
    if (mode == ExtractMode::Burst) {
        std::vector<uint8_t> block(static_cast<size_t>(kBurstBlock) * kSectorBytes);
        for (int32_t at = first; at <= last;) {
            const int32_t n = std::min(kBurstBlock, last - at + 1);
            if (cdio_read_audio_sectors(cdio, block.data(), at, static_cast<uint32_t>(n)) != DRIVER_OP_SUCCESS)
                return false;
            at += n;
            if (!sink(block.data(), static_cast<size_t>(n) * kSectorBytes, at - first))
                return false;
        }
        return true;
    }
    cdrom_drive_t* drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!drive)
        return false;
    bool ok = cdio_cddap_open(drive) == 0;
    cdrom_paranoia_t* paranoia = ok ? cdio_paranoia_init(drive) : nullptr;
    ok = paranoia != nullptr;
    if (ok) {
        cdio_paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        cdio_paranoia_seek(paranoia, first, SEEK_SET);
        for (int32_t at = first; ok && at <= last; ++at) {
            const int16_t* sector = cdio_paranoia_read_limited(paranoia, nullptr, 20);
            ok = sector != nullptr &&
                 sink(reinterpret_cast<const uint8_t*>(sector), kSectorBytes, at - first + 1);
        }
        cdio_paranoia_free(paranoia);
    }
    // The drive record borrows the handle: it must not close it.
    drive->p_cdio = nullptr;
    cdio_cddap_close_no_free_cdio(drive);
    return ok;
}

} // namespace platform::cd
