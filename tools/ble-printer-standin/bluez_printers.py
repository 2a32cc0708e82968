'''BlueZ with Bluetooth LE receipt printers: a stand-in for the till's tests.

A python-dbusmock template. dbusmock's own bluez5 template gives the
adapters and the devices; this one adds what a printer has and that template
lacks: a device that connects and resolves its services as BlueZ reports
them, a GATT print service whose write characteristic takes write requests
and records every piece, a notify characteristic that answers DLE EOT status
requests, and controls to switch a printer off or make it stop answering.

Run it on a bus of the test's own (never the machine's system bus):

    DBUS_SYSTEM_BUS_ADDRESS=<address> /usr/bin/python3 -m dbusmock --system \
        --template bluez_printers.py --logfile <file> [-p <parameters>]

Parameters (JSON): {"adapters": ["hci0"], "printers": [{"adapter", "address",
"name", "uuids", "gatt", "rssi"}], "record": <folder>}. With "record", every
piece a printer takes is appended to <folder>/<address>.bin as it arrives.
'''

import os

import dbus
from gi.repository import GLib

from dbusmock import mockobject
import dbusmock.templates.bluez5 as bluez5
# The adapter and device methods of the bluez5 template, which AddTemplate
# puts on '/' (AddAdapter, AddDevice, ...).
from dbusmock.templates.bluez5 import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import

BUS_NAME = 'org.bluez'
MAIN_OBJ = '/'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

CONTROL_IFACE = 'com.tivra.PrinterStandIn'
DEVICE_IFACE = 'org.bluez.Device1'
SERVICE_IFACE = 'org.bluez.GattService1'
CHRC_IFACE = 'org.bluez.GattCharacteristic1'

PRINT_SERVICE = '0000ff00-0000-1000-8000-00805f9b34fb'
PRINT_WRITE = '0000ff02-0000-1000-8000-00805f9b34fb'
PRINT_NOTIFY = '0000ff01-0000-1000-8000-00805f9b34fb'
OTHER_SERVICE = '0000ffe0-0000-1000-8000-00805f9b34fb'


def failure(text, name='org.bluez.Error.Failed'):
    return dbus.exceptions.DBusException(text, name=name)


def status_byte(state, n):
    '''The answer to DLE EOT n, as the virtual printer gives it.'''
    b = 0x12
    if n == 1 and state in ('paper-out', 'cover-open'):
        b |= 0x08
    if n == 2:
        b |= (0x04 if state == 'cover-open' else 0) | (0x20 if state == 'paper-out' else 0)
    if n == 4 and state == 'paper-out':
        b |= 0x6C
    return b


def changed(obj, iface, props):
    obj.props[iface].update(props)
    obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [iface, props, []])


class PrinterDevice(mockobject.DBusMockObject):
    '''A printer's Device1: it connects unless switched off, resolves its
    services as it connects, and holds its answers while it is stalled.'''

    def setup(self, record):
        self.reachable = True
        self.stalled = False
        self.stall_after = None  # pieces taken before it stops answering
        self.state = 'ok'
        self.held = []
        self.pieces = []
        self.counts = {'connect': 0, 'disconnect': 0, 'start-notify': 0, 'stop-notify': 0}
        self.characteristics = []
        self.record = record

    def is_connected(self):
        return bool(self.props[DEVICE_IFACE]['Connected'])

    def drop(self):
        '''The radio link is gone: connected, resolved and notifying end.'''
        for chrc in self.characteristics:
            if chrc.props[CHRC_IFACE]['Notifying']:
                changed(chrc, CHRC_IFACE, {'Notifying': dbus.Boolean(False, variant_level=1)})
        if self.is_connected():
            changed(self, DEVICE_IFACE, {'Connected': dbus.Boolean(False, variant_level=1),
                                         'ServicesResolved': dbus.Boolean(False, variant_level=1)})
        held, self.held = self.held, []
        for _, fail in held:
            fail(failure('Not connected'))

    @dbus.service.method(DEVICE_IFACE, in_signature='', out_signature='', async_callbacks=('ok', 'fail'))
    def Connect(self, ok, fail):
        self.counts['connect'] += 1
        if self.stalled:
            self.held.append((ok, fail))
            return
        if not self.reachable:
            fail(failure('Page Timeout'))
            return
        if not self.is_connected():
            changed(self, DEVICE_IFACE, {'Connected': dbus.Boolean(True, variant_level=1)})
            changed(self, DEVICE_IFACE, {'ServicesResolved': dbus.Boolean(True, variant_level=1)})
        ok()

    @dbus.service.method(DEVICE_IFACE, in_signature='', out_signature='')
    def Disconnect(self):
        self.counts['disconnect'] += 1
        if not self.is_connected():
            raise failure('Not Connected', 'org.bluez.Error.NotConnected')
        self.drop()


class PrinterCharacteristic(mockobject.DBusMockObject):
    '''GattCharacteristic1 of the print service.'''

    def setup(self, device):
        self.device = device
        device.characteristics.append(self)

    def notifying(self):
        return bool(self.props[CHRC_IFACE]['Notifying'])

    @dbus.service.method(CHRC_IFACE, in_signature='aya{sv}', out_signature='', async_callbacks=('ok', 'fail'))
    def WriteValue(self, value, options, ok, fail):
        device = self.device
        if not device.is_connected():
            fail(failure('Not connected'))
            return
        # Only write requests: the till must wait for each acknowledgement.
        if str(options.get('type', '')) != 'request':
            fail(failure('this printer takes write requests only', 'org.bluez.Error.NotSupported'))
            return
        if device.stalled or (device.stall_after is not None and len(device.pieces) >= device.stall_after):
            device.held.append((ok, fail))
            return
        piece = bytes(value)
        device.pieces.append(piece)
        if device.record:
            with open(os.path.join(device.record, device.props[DEVICE_IFACE]['Address'] + '.bin'), 'ab') as out:
                out.write(piece)
        ok()
        if len(piece) == 3 and piece[0] == 0x10 and piece[1] == 0x04 and device.state != 'silent':
            GLib.idle_add(answer_status, device, status_byte(device.state, piece[2]))

    @dbus.service.method(CHRC_IFACE, in_signature='', out_signature='')
    def StartNotify(self):
        self.device.counts['start-notify'] += 1
        if not self.device.is_connected():
            raise failure('Not connected')
        if not self.notifying():
            changed(self, CHRC_IFACE, {'Notifying': dbus.Boolean(True, variant_level=1)})

    @dbus.service.method(CHRC_IFACE, in_signature='', out_signature='')
    def StopNotify(self):
        self.device.counts['stop-notify'] += 1
        if not self.notifying():
            raise failure('No notify session started')
        changed(self, CHRC_IFACE, {'Notifying': dbus.Boolean(False, variant_level=1)})


def answer_status(device, byte):
    for chrc in device.characteristics:
        if chrc.notifying():
            changed(chrc, CHRC_IFACE, {'Value': dbus.ByteArray(bytes([byte]), variant_level=1)})
    return False


def add_object(cls, mock, path, iface, props):
    obj = cls(mock.bus_name, path, iface, props)
    obj.object_manager = mock
    obj.logfile, obj.is_logfile_owner = mock.logfile, False
    mockobject.objects[path] = obj
    return obj


def add_gatt(mock, device, gatt):
    '''The print service: "notify" (write and notify), "write-only", the write
    characteristic "elsewhere" (under another service), or "none".'''
    if gatt == 'none':
        return
    base = device.path
    service_uuid = OTHER_SERVICE if gatt == 'elsewhere' else PRINT_SERVICE
    add_object(mockobject.DBusMockObject, mock, base + '/service000a', SERVICE_IFACE, {
        'UUID': dbus.String(service_uuid, variant_level=1),
        'Primary': dbus.Boolean(True, variant_level=1),
        'Device': dbus.ObjectPath(base, variant_level=1),
    })
    chars = [('char000b', PRINT_WRITE, ['write', 'write-without-response'])]
    if gatt == 'notify':
        chars.append(('char000d', PRINT_NOTIFY, ['notify']))
    for name, uuid, flags in chars:
        chrc = add_object(PrinterCharacteristic, mock, base + '/service000a/' + name, CHRC_IFACE, {
            'UUID': dbus.String(uuid, variant_level=1),
            'Service': dbus.ObjectPath(base + '/service000a', variant_level=1),
            'Flags': dbus.Array(flags, signature='s', variant_level=1),
            'Notifying': dbus.Boolean(False, variant_level=1),
            'Value': dbus.ByteArray(b'', variant_level=1),
        })
        chrc.setup(device)


def add_printer(mock, adapter, address, name, uuids, gatt, rssi=None):
    path = bluez5.AddDevice(mock, adapter, address, name or address)
    device = mockobject.objects[path]
    # BlueZ's connect, not the bluez5 template's: dbusmock looks a method up
    # in the object's table first, then in its class.
    device.__class__ = PrinterDevice
    for method in ('Connect', 'Disconnect'):
        del device.methods[DEVICE_IFACE][method]
    device.setup(mock.record)
    props = device.props[DEVICE_IFACE]
    props['UUIDs'] = dbus.Array(uuids, signature='s', variant_level=1)
    if not name:
        del props['Name']  # a device that advertises no name
    if rssi is None:
        del props['RSSI']  # one that no scan heard just now
    else:
        props['RSSI'] = dbus.Int16(rssi, variant_level=1)
    add_gatt(mock, device, gatt)
    mock.printers[address] = device
    return path


def printer(mock, address):
    try:
        return mock.printers[address]
    except KeyError as e:
        raise failure('no printer ' + address, 'org.bluez.Error.DoesNotExist') from e


@dbus.service.method(CONTROL_IFACE, in_signature='sssass', out_signature='o')
def AddPrinter(self, adapter, address, name, uuids, gatt):
    return dbus.ObjectPath(add_printer(self, adapter, address, name, list(uuids), gatt, -60))


@dbus.service.method(CONTROL_IFACE, in_signature='sb', out_signature='')
def SetReachable(self, address, reachable):
    '''Switches the printer on or off; off drops its connection.'''
    device = printer(self, address)
    device.reachable = bool(reachable)
    if not device.reachable:
        device.drop()


@dbus.service.method(CONTROL_IFACE, in_signature='si', out_signature='')
def StallAfter(self, address, pieces):
    '''Stops answering connects and writes after taking `pieces` more pieces
    (0: at once; -1: answers again, failing what it held).'''
    device = printer(self, address)
    if pieces < 0:
        device.stalled, device.stall_after = False, None
        held, device.held = device.held, []
        for _, fail in held:
            fail(failure('Operation timed out'))
    elif pieces == 0:
        device.stalled = True
    else:
        device.stall_after = len(device.pieces) + pieces


@dbus.service.method(CONTROL_IFACE, in_signature='ss', out_signature='')
def SetStatus(self, address, state):
    '''Its answers to DLE EOT: "ok", "paper-out", "cover-open" or "silent".'''
    printer(self, address).state = str(state)


@dbus.service.method(CONTROL_IFACE, in_signature='s', out_signature='aay')
def Received(self, address):
    return [dbus.ByteArray(p) for p in printer(self, address).pieces]


@dbus.service.method(CONTROL_IFACE, in_signature='s', out_signature='a{su}')
def Counts(self, address):
    return dbus.Dictionary(printer(self, address).counts, signature='su')


def start_discovery(adapter):
    changed(adapter, bluez5.ADAPTER_IFACE, {'Discovering': dbus.Boolean(True, variant_level=1)})


def stop_discovery(adapter):
    if not adapter.props[bluez5.ADAPTER_IFACE]['Discovering']:
        raise failure('No discovery started')
    changed(adapter, bluez5.ADAPTER_IFACE, {'Discovering': dbus.Boolean(False, variant_level=1)})


def add_adapter(mock, name):
    '''An adapter whose scan starts and stops as BlueZ's does (the bluez5
    template's needs a discovery filter set first).'''
    path = bluez5.AddAdapter(mock, name, 'tivra-test')
    mockobject.objects[path].AddMethods(bluez5.ADAPTER_IFACE, [
        ('StartDiscovery', '', '', start_discovery),
        ('StopDiscovery', '', '', stop_discovery),
    ])
    return path


@dbus.service.method(CONTROL_IFACE, in_signature='s', out_signature='o')
def AddPrinterAdapter(self, name):
    return dbus.ObjectPath(add_adapter(self, name))


def load(mock, parameters):
    # dbusmock lists the main object only after loading the template, and
    # adding an adapter or a device looks it up.
    mockobject.objects[mock.path] = mock
    bluez5.load(mock, parameters)
    mock.printers = {}
    mock.record = parameters.get('record')
    for adapter in parameters.get('adapters', ['hci0']):
        add_adapter(mock, adapter)
    for p in parameters.get('printers', []):
        add_printer(mock, p.get('adapter', 'hci0'), p['address'], p.get('name', ''), p.get('uuids', []),
                    p.get('gatt', 'notify'), p.get('rssi'))
    # Calls are answered from here on (the main loop starts next).
    print('ready', flush=True)
