/*
 * Holds the help text of simplanta as one constant string, the written account of its options,
 * configuration file, fault kinds and timing, with no logic of its own.
 */
#include "tools/simplanta/configuracion.h"

namespace simplanta {

// A raw literal, so line breaks, quotes and backslashes stand as typed. The text begins right
// after the opening parenthesis, which avoids an empty first line, and ends with a line break. A
// closing parenthesis directly followed by a double quote would end it early. Defaults and limits
// are written out as plain numbers, so a change to one in the program has to be repeated here by
// hand. As an example of the timing described, at 9600 baud and 10 bits a byte an 8-byte request
// takes 8.3 ms, the silence 3.6, the turnaround 5 and a 7-byte reply 7.3, about 24 ms in all.
const char* const kAyuda =
    R"(simplanta: a simulated plant of Modbus RTU slaves on virtual serial lines.

usage: simplanta [OPTION VALUE | --OPTION=VALUE]...

It serves up to eight plant lines, 0 to 7. By default each is a pseudo-terminal, raw from the
start, and it prints for each the device that the Modbus master opens:
  line 0: /dev/pts/5
A line may instead be served on a TCP port of 127.0.0.1, as a serial device server in front of
the line would; it prints then what a master puts in its line setting:
  line 2: tcp://127.0.0.1:5020
  line 3: rtu+tcp://127.0.0.1:4001
Then it answers requests until SIGINT or SIGTERM, and removes the links it made.
SIGUSR1 (line 0) or SIGUSR2 (line 1) replugs a line, as a USB adapter pulled out and put
back: its pty is closed, so a master that holds it open sees the device go away, and a new
one is made under the same --lineL symlink; the new device is printed as at the start. A TCP
line drops its connection instead and listens again on the same port.

Lines (L: line 0..7)
  --line0 LINK .. --line7 LINK also make a symlink LINK to that line's device (an old
                               symlink there is replaced; removed at exit)
  --lines N                    serve lines 0..N-1, N 1..8 (default: up to the highest line
                               that anything names)
  --baud [L:]N                 baud rate of line L, or of every line (default 9600; 10 bits a
                               byte)
  --turnaround [L:]MS          wait before a reply, after the 3.5-character silence that
                               follows the request (default 5; fractions allowed)
  --tcp L:PORT                 serve line L as a Modbus TCP gateway on PORT (0: any free port)
  --rtu-tcp L:PORT             serve line L as RTU over TCP on PORT: the serial frames, CRC
                               and all, over the stream, as a device server in raw TCP mode
  --log FILE                   one line per request received: time, line, its bytes in hex
                               and the bytes answered (as RTU frames, also on a TCP line)

Devices (L: line 0..7, ADDR: slave address 1..247; values are 16-bit signed)
  --analog L:ADDR[=VALUE[,STATUS]]
        analog input module: register 256 the value in tenths, 257 the status (default 0,0)
  --digital L:ADDR[=VALUE]
        digital module: register 1280 (default 0)
  --controller L:ADDR[=TEMP[,SETPOINT]]
        controller: 256 the temperature in tenths, 257 the status (0), 1280 the digital state
        (0), and the writable parameters 876, 769, 842, 843, 805, 789, 819, 853, 854, 855, 856
        (0 except the set point). Register 876 is the SET POINT: the temperature moves
        towards it by 0.1 degree a second. SETPOINT defaults to TEMP.
  --register L:ADDR:REG=VALUE
        set one register (added if missing, with a bare device to hold it if there is
        none); read-only to the master unless it is a controller's parameter
  --single-register L:ADDR
        the slave answers a read of more than one register with exception 02, as a
        module that serves its registers one at a time (a read of 256 and 257 together
        is refused, each alone is answered)

Faults (per slave; COUNT limits a fault to that slave's next COUNT requests, default always)
  --fault L:ADDR:KIND[:COUNT]
        none          answer normally again
        silent        no reply
        late          the correct reply, starting 250 ms after the request
        exception     exception reply: address, function + 0x80, code 04
        wrong-address the reply comes from address + 1
        garbage       random bytes of the reply's length, first byte not the address
        status3       register 257 reads 3
        out-of-range  register 256 reads 30001
        bad-crc       the correct reply with a damaged CRC (over Modbus TCP, which has no
                      CRC: the reply's MBAP length field one less than the bytes that follow)
        bad-count     a read reply of one register more than asked (byte count and an extra
                      register 0), with a right CRC
        noise-before  the bytes FF 00 FF just in front of the correct reply
        slow          the correct reply, starting 100 ms after the request: past a 70 ms
                      read window, inside the next request's
      Over Modbus TCP the reply goes in an MBAP frame with the request's transaction id; a
      late or slow one carries its own, older id. Wrong address is in the unit id, noise
      stands in front of the MBAP header, garbage is random bytes of the frame's length.

Gateway faults (TCP lines only)
  --gateway-fault L:KIND[:COUNT]
        refuse        no listener: a connect is refused
        hang          requests are read and never answered; the connection stays open
        cut-reply     the next COUNT replies (default 1): half the bytes, then the
                      connection is closed
        bad-length    Modbus TCP: the next COUNT replies (default 1) have an MBAP length
                      field one more than their bytes

  --config FILE   read statements from FILE, in order with the options
  --help          this text

Configuration file: one statement a line, the option's name without "--" and its value;
fields may be separated by blanks, ':', '=' or ',' alike; '#' starts a comment.
  baud 9600
  turnaround 5
  line0 /tmp/planta0
  analog 0:1=215          # or: analog 0 1 215
  analog 0:2=180,2
  digital 0:3=1
  controller 1:7=50,20    # 5.0 degrees, set point 2.0
  register 1:7:101=77
  single-register 0:2
  fault 0:2:silent:3      # silent for the next 3 requests to slave 2 of line 0
  tcp 2:5020              # line 2 behind a Modbus TCP gateway on port 5020
  gateway-fault 2:cut-reply:3

Protocol: function 3 (read holding registers) and 16 (write multiple registers), CRC-16/MODBUS.
A register that the device lacks, or a write to one that is not writable, gives exception 02;
a count of 0 or above the Modbus limit, or a byte count that does not match, exception 03;
any other function, exception 01. Frames with a bad CRC and requests to absent slaves get no
reply. Reply bytes are paced at the line's baud rate. Each line has its own pacing: a reply on one
never delays the other's. When the master closes its device, the reply bytes it has not read
are dropped, and a reply still on its way is cut off, as on a real wire.

TCP lines: the gateway does the serial timing. A reply goes out whole, no sooner than the
same transaction would have ended on the line at its baud rate (request, 3.5-character silence,
turnaround, reply), one transaction at a time in the order the requests came. RTU requests are
found in the stream by their content. A Modbus TCP request whose protocol id is not 0 or whose
length no request can have is dropped, with whatever else was buffered. One connection a line:
a new one replaces (closes) the one before; a client that closes leaves the port listening.
)";

}  // namespace simplanta
