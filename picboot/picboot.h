/* PICBOOT_M: the PIC18 USB bootloader of a Halyx device, and raw bytes to the
 * device's running firmware. Seven functions with C linkage; stdcall on
 * Windows. On Linux every handle is one connection to the device service
 * (ARDV_DEV_%08X for the running firmware, ARDV_BOOT_%08X for the
 * bootloader), and every wait is bounded by the service's time limit and by
 * ARDV_IO_TIMEOUT_MS on this side, so no call can hang. Handles and counts
 * are 32-bit integers (a Windows handle value fits 32 bits), results 16-bit.
 *
 * Bootloader packets: cmd | len | addr low | addr high | addr upper | data.
 * Every answer starts with the cmd byte; a refused packet is answered with
 * cmd OR 0x80 alone. All results are 16-bit: a count of bytes on success, a
 * negative PICBOOT_E_* code on failure. */
#ifndef PICBOOT_H
#define PICBOOT_H

#include <stdint.h>

#ifdef _WIN32
#define PICBOOT_CALL __stdcall
#define PICBOOT_API
#else
#define PICBOOT_CALL
#define PICBOOT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The third argument of OpenPIC: which side of the device to open. */
#define PICBOOT_OPEN_FIRMWARE 250   /* the device's own firmware (raw data) */
#define PICBOOT_OPEN_BOOTLOADER 150 /* its USB bootloader (packets) */

/* Bootloader commands (BootRecord.Command, byte 0 of a packet). */
#define PICBOOT_READ_VERSION 0x00
#define PICBOOT_READ_FLASH 0x01 /* also the ids, configuration and device id */
#define PICBOOT_WRITE_FLASH 0x02
#define PICBOOT_ERASE_FLASH 0x03 /* len = number of 64-byte erase blocks */
#define PICBOOT_READ_EEPROM 0x04
#define PICBOOT_WRITE_EEPROM 0x05
#define PICBOOT_READ_CONFIG 0x06
#define PICBOOT_WRITE_CONFIG 0x07
#define PICBOOT_RESET 0xFF /* no answer: the device restarts */
#define PICBOOT_REFUSED_BIT 0x80

#define PICBOOT_HEADER_SIZE 5
/* Data bytes in one packet at most: a packet fits the bootloader's 64-byte
 * USB buffer. ReadPIC and WritePIC split longer transfers. */
#define PICBOOT_MAX_PACKET_DATA 59
/* The receive buffer of ReadRawData holds this many bytes. */
#define PICBOOT_RAW_BUFFER 257

/* The bootload command that the devices' firmware obeys: CmdVal, these two
 * guard bytes, then zeros up to the command's length. */
#define PICBOOT_GUARD_1 0xA5
#define PICBOOT_GUARD_2 0x5A

/* Failures: every negative result is one of these. */
#define PICBOOT_E_HANDLE (-1)    /* not a handle of an open connection */
#define PICBOOT_E_ARGUMENT (-2)  /* null buffer, length or command out of range */
#define PICBOOT_E_NO_DEVICE (-3) /* OpenPIC: no such device on that side */
#define PICBOOT_E_SEND (-4)      /* the device took nothing (gone, or refused the write) */
#define PICBOOT_E_TIMEOUT (-5)   /* no answer, after every attempt */
#define PICBOOT_E_REFUSED (-6)   /* the bootloader refused the packet (cmd OR 0x80) */
#define PICBOOT_E_ANSWER (-7)    /* an answer that does not fit the request */

/* One bootloader request for ReadPIC and WritePIC: 12 bytes, little-endian. */
#pragma pack(push, 1)
typedef struct BootRecord {
  uint8_t Command;      /* a PICBOOT_READ_* or PICBOOT_WRITE_* code */
  uint8_t Length;       /* data bytes to read or write, 1 to 255 */
  uint16_t Reserved;    /* zero */
  uint32_t Address;     /* device address of the first byte, 24 bits */
  uint8_t BlockSize;    /* WritePIC: data bytes per packet (0: as many as fit) */
  uint8_t BytesPerAddr; /* bytes per device address (0 counts as 1) */
  uint16_t Retries;     /* further attempts per packet after a time-out */
} BootRecord;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(BootRecord) == 12, "BootRecord is 12 bytes");
#else
_Static_assert(sizeof(BootRecord) == 12, "BootRecord is 12 bytes");
#endif

/* Opens the device `deviceId` (its 32-bit unique id): `side` is
 * PICBOOT_OPEN_FIRMWARE or PICBOOT_OPEN_BOOTLOADER; `reserved` is 0 and not
 * looked at. A handle of 1 or more, or a negative PICBOOT_E_* code (no
 * device on that side: PICBOOT_E_NO_DEVICE). Does not wait for a device that
 * is still restarting. */
PICBOOT_API int32_t PICBOOT_CALL OpenPIC(int32_t deviceId, int32_t reserved, int32_t side);

/* Closes a handle of OpenPIC. 1, or PICBOOT_E_HANDLE. Closing the handle that
 * wrote a run-mode byte lets the bootloader start the firmware. */
PICBOOT_API int16_t PICBOOT_CALL ClosePIC(int32_t handle);

/* Writes `length` bytes (1 to 4096) as one frame, for instance the bootload
 * command to the running firmware. The number of bytes taken, or negative. */
PICBOOT_API int16_t PICBOOT_CALL SendRawData(int32_t handle, const uint8_t* data, int32_t length);

/* Reads the device's pending reply, up to PICBOOT_RAW_BUFFER bytes into
 * `buffer`. The number of bytes received, 0 when none came within the time
 * limit, or negative. `*gone` (may be null; pass it as 0) is set to 1 when
 * the connection has ended (device unplugged or restarted) and 0 otherwise. */
PICBOOT_API int16_t PICBOOT_CALL ReadRawData(int32_t handle, uint8_t* buffer, uint8_t* gone);

/* Sends the first `sendLength` bytes of `packet` as one bootloader packet and
 * reads its answer, at most `receiveLimit` bytes, into `packet` from byte 0
 * (the buffer holds the larger of the two counts). Without an answer, or when
 * the device took nothing, the packet is sent again, up to `retries` more
 * times. The number of bytes of the answer, or negative: PICBOOT_E_REFUSED
 * for a refusal (not retried), PICBOOT_E_ANSWER when the answer does not
 * start with the packet's cmd byte. For a read of one byte, the value is at
 * packet[5]. */
PICBOOT_API int16_t PICBOOT_CALL SendGetPacket(int32_t handle, uint8_t* packet, int32_t sendLength,
                                               int32_t receiveLimit, int32_t retries);

/* Reads record->Length bytes from record->Address with record->Command
 * (PICBOOT_READ_FLASH, _EEPROM or _CONFIG; PICBOOT_READ_VERSION gives minor
 * then major) into `data` from byte 0. The number of bytes read, or negative. */
PICBOOT_API int16_t PICBOOT_CALL ReadPIC(int32_t handle, const BootRecord* record, uint8_t* data);

/* Writes record->Length bytes of `data` at record->Address with
 * record->Command (PICBOOT_WRITE_FLASH, _EEPROM or _CONFIG), in packets of at
 * most record->BlockSize bytes. The number of bytes written, or negative; a
 * failing packet ends the call and leaves the later ones unsent. */
PICBOOT_API int16_t PICBOOT_CALL WritePIC(int32_t handle, const BootRecord* record, const uint8_t* data);

#ifdef __cplusplus
}
#endif

#endif
