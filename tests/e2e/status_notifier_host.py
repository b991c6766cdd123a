#!/usr/bin/python3
"""A StatusNotifier tray host for the end-to-end tests, and the few questions
a panel asks an item, on the session bus of the run.

  status_notifier_host.py serve      owns org.kde.StatusNotifierWatcher, with a
                                     host registered, until ended; prints
                                     "ready" once the name is owned
  status_notifier_host.py items      prints the registered items, one a line
  status_notifier_host.py activate   asks the first item to activate, as a
                                     panel does on a left click
  status_notifier_host.py menu       prints the first item's menu, read
                                     through its Menu path (dbusmenu), one
                                     entry a line, two blanks a level

A panel such as KDE's, swaybar or GNOME's AppIndicator extension speaks the
same protocol; this host keeps only what an item can see of one.
"""

import asyncio
import os
import sys

from dbus_next import BusType, Message, MessageType, Variant
from dbus_next.aio import MessageBus
from dbus_next.service import ServiceInterface, dbus_property, method, signal
from dbus_next.constants import PropertyAccess

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
PROPS = "org.freedesktop.DBus.Properties"


class Watcher(ServiceInterface):
    def __init__(self, bus):
        super().__init__(WATCHER)
        self.bus = bus
        self.items = []

    def register(self, sender, service):
        # An item passes its bus name, or only its path (then the sender is
        # the name); either way the entry is "name/path".
        if service.startswith("/"):
            entry = sender + service
        else:
            entry = service + "/StatusNotifierItem"
        if entry not in self.items:
            self.items.append(entry)
            self.StatusNotifierItemRegistered(entry)
            print("registered " + entry, flush=True)

    # Listed for introspection; the call itself is answered in serve(),
    # where its sender is known.
    @method()
    def RegisterStatusNotifierItem(self, service: "s"):  # noqa: F821
        pass

    @method()
    def RegisterStatusNotifierHost(self, service: "s"):  # noqa: F821
        pass

    @dbus_property(access=PropertyAccess.READ)
    def RegisteredStatusNotifierItems(self) -> "as":  # noqa: F821
        return self.items

    @dbus_property(access=PropertyAccess.READ)
    def IsStatusNotifierHostRegistered(self) -> "b":  # noqa: F821
        return True

    @dbus_property(access=PropertyAccess.READ)
    def ProtocolVersion(self) -> "i":  # noqa: F821
        return 0

    @signal()
    def StatusNotifierItemRegistered(self, service) -> "s":  # noqa: F821
        return service

    @signal()
    def StatusNotifierItemUnregistered(self, service) -> "s":  # noqa: F821
        return service

    @signal()
    def StatusNotifierHostRegistered(self):
        pass

    def forget_owner(self, name):
        for entry in [e for e in self.items if e.split("/", 1)[0] == name]:
            self.items.remove(entry)
            self.StatusNotifierItemUnregistered(entry)
            print("unregistered " + entry, flush=True)


async def serve():
    bus = await MessageBus(bus_type=BusType.SESSION).connect()
    watcher = Watcher(bus)
    bus.export(WATCHER_PATH, watcher)

    # The registration is answered here, where the sender is known; items
    # that leave the bus leave the tray, as with a real panel.
    def on_message(msg):
        if (msg.message_type == MessageType.METHOD_CALL and msg.path == WATCHER_PATH
                and msg.member == "RegisterStatusNotifierItem"):
            watcher.register(msg.sender, msg.body[0])
            return Message.new_method_return(msg)
        if msg.message_type == MessageType.SIGNAL and msg.member == "NameOwnerChanged":
            name, _old, new = msg.body
            if not new:
                watcher.forget_owner(name)
        return None

    bus.add_message_handler(on_message)
    await bus.call(Message(destination="org.freedesktop.DBus", path="/org/freedesktop/DBus",
                           interface="org.freedesktop.DBus", member="AddMatch", signature="s",
                           body=["type='signal',member='NameOwnerChanged'"]))
    await bus.request_name("org.kde.StatusNotifierHost-%d" % os.getpid())
    await bus.request_name(WATCHER)
    watcher.StatusNotifierHostRegistered()
    print("ready", flush=True)
    await bus.wait_for_disconnect()


async def call(bus, destination, path, interface, member, signature="", body=()):
    reply = await bus.call(Message(destination=destination, path=path, interface=interface,
                                   member=member, signature=signature, body=list(body)))
    if reply.message_type == MessageType.ERROR:
        raise SystemExit("%s: %s" % (reply.error_name, reply.body))
    return reply.body


async def items(bus):
    body = await call(bus, WATCHER, WATCHER_PATH, PROPS, "Get", "ss",
                      [WATCHER, "RegisteredStatusNotifierItems"])
    return body[0].value


async def first_item(bus):
    found = await items(bus)
    if not found:
        raise SystemExit("no item registered")
    name, path = found[0].split("/", 1)
    return name, "/" + path


def describe(layout, depth, out):
    _id, props, children = layout
    if depth > 0:
        kind = props.get("type", Variant("s", "standard")).value
        label = "-" if kind == "separator" else props.get("label", Variant("s", "")).value
        if "visible" in props and not props["visible"].value:
            label += " hidden"
        out.append("  " * (depth - 1) + label)
    for child in children:
        describe(child.value, depth + 1, out)


async def client(command):
    bus = await MessageBus(bus_type=BusType.SESSION).connect()
    if command == "items":
        for entry in await items(bus):
            print(entry)
    elif command == "activate":
        name, path = await first_item(bus)
        await call(bus, name, path, ITEM_IFACE, "Activate", "ii", [0, 0])
    elif command == "menu":
        name, path = await first_item(bus)
        menu = (await call(bus, name, path, PROPS, "Get", "ss", [ITEM_IFACE, "Menu"]))[0].value
        # A panel announces the menu's opening first, as a user's click does.
        await call(bus, name, menu, "com.canonical.dbusmenu", "AboutToShow", "i", [0])
        _rev, layout = await call(bus, name, menu, "com.canonical.dbusmenu", "GetLayout",
                                  "iias", [0, -1, []])
        out = []
        describe(layout, 0, out)
        print("\n".join(out))
    else:
        raise SystemExit(__doc__)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    if sys.argv[1] == "serve":
        asyncio.run(serve())
    else:
        asyncio.run(client(sys.argv[1]))


if __name__ == "__main__":
    main()
