// The game's network commands: the lobby of game instances with its players and messages, and
// HTTP downloads. The lobby commands work on the process's network record; the record itself
// and the forms of each command on a given record are in network.h.
#pragma once

#include "core/basic_string.h"

namespace kestrum {

// Hosts a session on port (text; 0 or less means 27013): 1 when listening and connected to
// itself, else 0.
double hostSession(const BasicString& port);
// Joins the host (empty: this machine) on port: 1 when the server answered a ping, else 0.
double joinSession(const BasicString& host, const BasicString& port);
// Registers a player: its id as text (101 upward), "-1" when not accepted within 5 s.
BasicString addPlayer(const BasicString& name);
// Tells the server the player leaves; 1.
double leavePlayer(const BasicString& id);
// Sends text (at most 2047 bytes) from sender to recipient (0: everyone): 1 when sent.
double sendMessage(const BasicString& sender, const BasicString& recipient,
                   const BasicString& text);
// The oldest message for a local player, taken from its queue; empty text when none.
BasicString receiveMessage(const BasicString& id);
// The sender id of the last message receiveMessage returned.
BasicString lastSender();
// Asked of the server; the time-out results are 0, "0" and "NO_DATA".
double playerCount();
BasicString playerIdAt(double index);
BasicString playerName(const BasicString& id);
// This machine's addresses, "|" between them.
BasicString localAddresses();

// Fetches path from host:port and writes the body (everything after the first empty line)
// to file, a game file name, created or replaced. 1 when the server closed the connection in
// order after its whole response (at least the Content-Length it announced), else 0; then no
// part of the body is left in the file's place and a file that was there stays as it was. A
// host that cannot be looked up or reached creates no file; a file that cannot be created does
// not stop the fetch. A server silent for 30 seconds ends the fetch with 0.
double fetchHttpToFile(const BasicString& host, const BasicString& path, double port,
                       const BasicString& file);

}  // namespace kestrum
