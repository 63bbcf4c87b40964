// The network commands a game program calls, and the two calls start-up and program stop
// make. Everything here works on the process's network record; the record itself and the
// forms of each command on a given record are in network.h.
// Needs: BasicString (core).
#pragma once

#include "core/basic_string.h"

namespace kestrum {

struct NetworkRecord;

// Start-up: a fresh, idle record (no sockets, no worker). Hand it to useNetworkRecord so the
// commands below work on it.
NetworkRecord* createNetwork();
void useNetworkRecord(NetworkRecord* record);
// Program stop: stops the worker (asked under the mutex, waited for in steps of 100 ms),
// sends each local player's leave message, closes the sockets and frees the record with
// all its lists and queues. Null is allowed.
void shutdownNetwork(NetworkRecord* record);
// The record the commands use: the one handed to useNetworkRecord, else one created on
// first use (ended by shutdownNetwork(&networkRecord()) like any other).
NetworkRecord& networkRecord();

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

}  // namespace kestrum
